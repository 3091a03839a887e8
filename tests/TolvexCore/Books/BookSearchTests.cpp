/*
 * Tests the search over a book's paragraphs. Matching ignores case and accents, yet a hit carries
 * the text in the book's own spelling, with its position and the text on both sides. The first
 * test covers matching, the second the limit on hits and the flag that says there are more. The
 * third covers how the surrounding text is shortened, first by calling the two context functions
 * directly and then in a hit from find.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "Books/Reader/BookSearch.hpp"

namespace tolvex {
namespace {

// Only the text is set, so all paragraphs keep the same default id; the positions in hits can
// therefore come only from the place in the list.
std::vector<BookParagraph> searchParagraphs(const std::vector<std::string>& texts) {
    std::vector<BookParagraph> paragraphs;
    for (const std::string& text : texts) paragraphs.push_back(BookParagraph{.text = text});
    return paragraphs;
}

// Adds no separator, so a piece has to bring its own space if the copies are to be separate words.
std::string copies(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t at = 0; at < count; ++at) text += piece;
    return text;
}

TEST(BookSearch, FindsAcrossCaseAndMarksInTheBooksSpelling) {
    struct Case {
        std::string query;
        std::string paragraph;
        std::vector<BookSearchHit> hits;
    };
    // Text is compared in a folded form and the match is mapped back: "ß" folds to "ss", so "sa"
    // matches from its second half and the hit takes the whole letter. Spaces around the query are
    // dropped. Matches do not overlap, so "aa" is found twice in "aaaa", not three times. A match
    // inside a word gets that word's index.
    const std::vector<Case> cases{
        {"cafe", "Le Café ouvre", {{{0, 1}, "Le ", "Café", " ouvre"}}},
        {"CAFÉ", "un cafe", {{{0, 1}, "un ", "cafe", ""}}},
        {"елка", "Ёлка и ёлка", {{{0, 0}, "", "Ёлка", " и ёлка"}, {{0, 2}, "Ёлка и ", "ёлка", ""}}},
        {"мои", "Это мой дом", {{{0, 1}, "Это ", "мой", " дом"}}},
        {"strasse", "Die Straße", {{{0, 1}, "Die ", "Straße", ""}}},
        {"STRAßE", "eine strasse", {{{0, 1}, "eine ", "strasse", ""}}},
        // A query that starts inside one character's folded form takes the whole character.
        {"sa", "ßa", {{{0, 0}, "", "ßa", ""}}},
        {"  aa  ", "aaaa", {{{0, 0}, "", "aa", "aa"}, {{0, 0}, "aa", "aa", ""}}},
        {"ab", "xxab yab", {{{0, 0}, "xx", "ab", " yab"}, {{0, 1}, "xxab y", "ab", ""}}},
        {"e\u0301t", "ÉTÉ", {{{0, 0}, "", "ÉT", "É"}}},
        {" a ", "a a a", {}},
        {"a", "a a a", {}},
        {"   ", "a a a", {}},
        {"zz", "a a a", {}},
        // One Chinese or Japanese letter is a word; one letter of a script with spaces, or a mark, is not.
        {"猫", "猫が好き。", {{{0, 0}, "", "猫", "が好き。"}}},
        {" ね ", "ねこ", {{{0, 0}, "", "ね", "こ"}}},
        {"龙", "龙年 龙", {{{0, 0}, "", "龙", "年 龙"}, {{0, 1}, "龙年 ", "龙", ""}}},
        {"。", "好。", {}},
        {"ы", "мы", {}},
        {"한", "한국", {}},
    };
    for (const Case& c : cases) {
        const BookSearch::Result result = BookSearch::find(c.query, searchParagraphs({c.paragraph}), BookSearch::limit);
        EXPECT_EQ(result.hits, c.hits) << c.query << " in " << c.paragraph;
        EXPECT_FALSE(result.more) << c.query;
    }
}

TEST(BookSearch, CountsParagraphsAndStopsAtTheLimit) {
    // Empty paragraphs hold no matches but still count, so the second hit is in paragraph 4.
    const BookSearch::Result spread =
        BookSearch::find("word", searchParagraphs({"", "a word", "", "", "Word"}), BookSearch::limit);
    ASSERT_EQ(spread.hits.size(), 2U);
    EXPECT_EQ(spread.hits[0].position, (BookPosition{1, 1}));
    EXPECT_EQ(spread.hits[1].position, (BookPosition{4, 0}));

    struct Case {
        std::size_t matches;
        std::int64_t limit;
        std::size_t hits;
        bool more;
    };
    // Reaching the limit exactly does not set the flag; it takes one match beyond it, as with 301
    // against 300. A limit of 0 gives no hits but still tells whether there are matches, and a
    // negative limit means none at all.
    const std::vector<Case> cases{{300, 300, 300, false}, {301, 300, 300, true}, {3, 0, 0, true},
                                  {0, 0, 0, false},       {5, -1, 5, false},     {2, 2, 2, false}};
    for (const Case& c : cases) {
        // The matches spread over two paragraphs, so that the limit holds across them.
        const std::size_t first = c.matches / 2;
        const BookSearch::Result result = BookSearch::find(
            "ox", searchParagraphs({copies("ox ", first), "-", copies("ox ", c.matches - first)}), c.limit);
        EXPECT_EQ(result.hits.size(), c.hits) << c.matches << " / " << c.limit;
        EXPECT_EQ(result.more, c.more) << c.matches << " / " << c.limit;
    }
}

TEST(BookSearch, ContextsCountCharactersAndEndAtWords) {
    const std::string ten = "abcdefghi ";
    const std::string hundred = copies("wordy ", 16) + "tail";  // 100 characters
    // The second argument is a byte offset, and the text before it is returned. Up to 40
    // characters are kept whole and without an ellipsis.
    EXPECT_EQ(BookSearch::aroundUpTo(ten + "X", 10), ten);
    // Of the last 40 characters, everything up to the first space goes.
    EXPECT_EQ(BookSearch::aroundUpTo(hundred, 100), "…" + copies("wordy ", 5) + "tail");
    const std::string run(100, 'q');
    // Without a space there is no word to end at, so all 40 characters stay.
    EXPECT_EQ(BookSearch::aroundUpTo(run, 100), "…" + std::string(40, 'q'));
    EXPECT_EQ(BookSearch::aroundUpTo(std::string(40, 'q') + "!", 40), std::string(40, 'q'));
    // Characters, not bytes: 45 accented letters of two code points each.
    EXPECT_EQ(BookSearch::aroundUpTo(copies("e\u0301", 45), 135), "…" + copies("e\u0301", 40));

    const std::string thirty = copies("abc ", 7) + "ab";
    EXPECT_EQ(BookSearch::aroundFrom("X" + thirty, 1), thirty);
    const std::string twoHundred = copies("abcdefghi ", 20);
    // After a match up to 70 characters are kept. A longer text is cut at the last space within
    // them: here that is character 70, so seven words remain without the space behind them.
    EXPECT_EQ(BookSearch::aroundFrom(twoHundred, 0), copies("abcdefghi ", 6) + "abcdefghi…");
    EXPECT_EQ(BookSearch::aroundFrom(run, 0), std::string(70, 'q') + "…");
    // Exactly 70 characters count as fitting and keep their trailing space; one more, in the next
    // line, causes the cut.
    EXPECT_EQ(BookSearch::aroundFrom(copies("abcdefghi ", 7), 0), copies("abcdefghi ", 7));
    EXPECT_EQ(BookSearch::aroundFrom(copies("abcdefghi ", 7) + "z", 0), copies("abcdefghi ", 6) + "abcdefghi…");
    EXPECT_EQ(BookSearch::aroundFrom(copies("🇫🇷", 80), 0), copies("🇫🇷", 70) + "…");
    EXPECT_EQ(BookSearch::aroundFrom("", 0), "");
    // An offset past the end is taken as the end.
    EXPECT_EQ(BookSearch::aroundUpTo("ab", 99), "ab");

    const BookSearch::Result inContext =
        BookSearch::find("needle", searchParagraphs({hundred + " needle " + twoHundred}), BookSearch::limit);
    ASSERT_EQ(inContext.hits.size(), 1U);
    EXPECT_EQ(inContext.hits[0].before, "…" + copies("wordy ", 5) + "tail ");
    // The 70 characters are one space, six words with their spaces and "abcdefghi". The seventh
    // word is complete, but the cut goes to the last space and removes it, leaving six words.
    EXPECT_EQ(inContext.hits[0].after, " " + copies("abcdefghi ", 5) + "abcdefghi…");
    // Sixteen times "wordy" and one "tail" come first, which makes the match word 17.
    EXPECT_EQ(inContext.hits[0].position, (BookPosition{0, 17}));

    const std::unordered_set<BookSearchHit> set{inContext.hits[0], inContext.hits[0]};
    EXPECT_EQ(set.size(), 1U);
}

}  // namespace
}  // namespace tolvex
