/*
 * Feeds hand-built books to BookStructure::normalized and checks the paragraphs, chapters and body
 * start that come back. Small helpers build texts whose length in characters differs from their
 * length in bytes or scalars, so a limit counted in the wrong unit shows up. Three of the tests
 * first run the shared invariant check, which answers with an empty string when nothing is broken,
 * and then look at single fields. The last test leaves normalization aside and looks for the first
 * substantial chapter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/BookStructure.hpp"
#include "Text/Graphemes.hpp"
#include "support/BookInvariants.hpp"

namespace tolvex {
namespace {

// Both numbers are 0 and the front-matter flag is false, so a chapter index of 1 or a set flag in
// a result comes from normalization.
BookParagraph paragraph(std::string text, bool heading = false) { return {0, 0, std::move(text), heading, false}; }

// Fills up with ten-character sentences and pads the rest, at most nine characters, with c: 5000
// gives 500 sentences and no padding.
std::string sentences(std::size_t characters) {
    std::string text;
    while (text.size() + 10 <= characters) text += "Aaaa bbbb.";
    return text + std::string(characters - text.size(), 'c');
}

std::string cyrillic(std::size_t letters) {
    std::string text;
    for (std::size_t at = 0; at < letters; ++at) text += "ж";
    return text;
}

// One character is two scalars and three bytes here, so a cut between the letter and its accent
// would change the text.
std::string accented(std::size_t letters) {
    std::string text;
    for (std::size_t at = 0; at < letters; ++at) text += "e\u0301";
    return text;
}

TEST(BookStructure, CutsLongParagraphsAndOverlongHeadings) {
    ParsedBook book{"T",
                    std::nullopt,
                    "",
                    {},
                    {paragraph(sentences(5000)), paragraph(std::string(301, 'h'), true),
                     paragraph(std::string(300, 'k'), true), paragraph(std::string(2600, 'z'), true),
                     paragraph(cyrillic(300), true), paragraph(accented(2400)), paragraph(accented(2401))},
                    0};
    const ParsedBook normal = BookStructure::normalized(book);
    EXPECT_EQ(test::brokenBookInvariant(normal), "");
    std::size_t at = 0;
    std::size_t pieces = 0;
    // The pieces of the first text hold no h, so the first paragraph that begins with one marks
    // where they end; the later checks count from there.
    for (; at < normal.paragraphs.size() && normal.paragraphs[at].text[0] != 'h'; ++at, ++pieces)
        EXPECT_LE(text::graphemeCount(normal.paragraphs[at].text), 2400U);
    // 5000 characters at no more than 2400 a piece need at least three pieces.
    EXPECT_GE(pieces, 3U);
    ASSERT_LT(at + 5, normal.paragraphs.size());
    EXPECT_FALSE(normal.paragraphs[at].isHeading);  // 301 characters
    EXPECT_TRUE(normal.paragraphs[at + 1].isHeading);
    // With no space or sentence end to cut at, 2600 letters split as 2400 and 200.
    EXPECT_EQ(normal.paragraphs[at + 2].text, std::string(2400, 'z'));
    EXPECT_FALSE(normal.paragraphs[at + 2].isHeading);
    EXPECT_EQ(normal.paragraphs[at + 3].text, std::string(200, 'z'));
    EXPECT_TRUE(normal.paragraphs[at + 4].isHeading);           // 300 characters in 600 bytes
    EXPECT_EQ(normal.paragraphs[at + 5].text, accented(2400));  // 2,400 characters of 4,800 scalars stay one
    // After the pieces come one paragraph each of h and k, two of z, the Cyrillic heading, the
    // 2400 accented letters, and two from the 2401: eight.
    EXPECT_EQ(normal.paragraphs.size(), at + 8);
    EXPECT_EQ(normal.paragraphs.back().text, accented(1));
}

// Paragraphs 0, 2 and 3 have text and become 0, 1 and 2. "Gone" at 4 has no kept paragraph from
// there on, and "Late" at 9 and "Past" at 40 lie beyond the six given, so these three chapters
// vanish.
TEST(BookStructure, ChaptersFollowTheKeptParagraphs) {
    ParsedBook book{
        "Book",
        "A",
        "en",
        {{7, "Late", 9, false},
         {5, "Second", 2, true},
         {3, "First", 1, false},
         {4, "Twin", 1, false},
         {6, "Gone", 4, false},
         {8, "Past", 40, false}},
        {paragraph("zero"), paragraph(""), paragraph("two"), paragraph("three"), paragraph(""), paragraph("")},
        -3};
    const ParsedBook normal = BookStructure::normalized(book);
    EXPECT_EQ(test::brokenBookInvariant(normal), "");
    EXPECT_EQ(normal.title, "Book");
    EXPECT_EQ(normal.author, "A");
    EXPECT_EQ(normal.detectedLanguage, "en");
    ASSERT_EQ(normal.paragraphs.size(), 3U);
    ASSERT_EQ(normal.chapters.size(), 1U);
    // "First" began at a vanished paragraph and moves to the next kept one, where "Second" and "Twin" start too:
    // of the three the first in the book's order survives, and its front-matter flag follows the body start.
    EXPECT_EQ(normal.chapters[0], (BookChapter{0, "Second", 1, false}));
    EXPECT_EQ(normal.paragraphs[0].chapterIndex, 0);  // before the first chapter
    EXPECT_EQ(normal.bodyStartIndex, 0);
}

// Chapters come in as C, A, B and leave sorted by start. The body start 99 is lowered to 3, the
// last paragraph, so B at 1 becomes front matter despite its false flag, while C at 3 does not.
TEST(BookStructure, OrderIdsBodyStartAndFrontMatter) {
    ParsedBook book{"",
                    std::nullopt,
                    "",
                    {{0, "C", 3, false}, {0, "A", 0, true}, {0, "B", 1, false}},
                    {paragraph("a"), paragraph("b"), paragraph("c"), paragraph("d")},
                    99};
    const ParsedBook normal = BookStructure::normalized(book);
    EXPECT_EQ(test::brokenBookInvariant(normal), "");
    ASSERT_EQ(normal.chapters.size(), 3U);
    EXPECT_EQ(normal.chapters[0].title, "A");
    EXPECT_EQ(normal.chapters[2].title, "C");
    EXPECT_EQ(normal.bodyStartIndex, 3);
    EXPECT_TRUE(normal.chapters[1].isFrontMatter);
    EXPECT_FALSE(normal.chapters[2].isFrontMatter);
    EXPECT_TRUE(normal.paragraphs[2].isFrontMatter);
    EXPECT_FALSE(normal.paragraphs[3].isFrontMatter);
    EXPECT_EQ(normal.paragraphs[2].chapterIndex, 1);
}

// A missing chapter list is filled with one chapter at paragraph 0, named after the book or,
// without a title, by a fixed word. With no paragraphs, two given chapters shrink to one and the
// body start 5 falls to 0.
TEST(BookStructure, ABookWithoutChaptersGetsOne) {
    const ParsedBook titled = BookStructure::normalized({"Title", std::nullopt, "", {}, {paragraph("x")}, 0});
    EXPECT_EQ(titled.chapters, (std::vector<BookChapter>{{0, "Title", 0, false}}));
    const ParsedBook untitled = BookStructure::normalized({"", std::nullopt, "", {}, {paragraph("x")}, 0});
    EXPECT_EQ(untitled.chapters[0].title, "Текст");
    const ParsedBook empty =
        BookStructure::normalized({"", std::nullopt, "", {{0, "A", 0, false}, {1, "B", 2, false}}, {}, 5});
    EXPECT_EQ(empty.chapters.size(), 1U);
    EXPECT_EQ(empty.bodyStartIndex, 0);
}

TEST(BookStructure, FirstSubstantialChapter) {
    const auto chaptersOf = [](std::int64_t second, std::int64_t third) {
        return std::vector<BookChapter>{
            {0, "Содержание", 0, false}, {1, "One", second, false}, {2, "Two", third, false}};
    };
    std::vector<BookParagraph> paragraphs{paragraph(std::string(500, 't')), paragraph(std::string(50, 'a')),
                                          paragraph(std::string(50, 'b')), paragraph(std::string(5000, 'c'))};
    // "One" holds 100 characters, under 180, but its two paragraphs are enough. The contents
    // chapter before it is passed over although it has 500 characters.
    EXPECT_EQ(BookStructure::firstSubstantialChapterStart(chaptersOf(1, 3), paragraphs, 180, 2), 1);
    // "One" now has a single paragraph of 50 characters and fails both minimums, so "Two" with
    // 5000 is taken.
    EXPECT_EQ(BookStructure::firstSubstantialChapterStart(chaptersOf(2, 3), paragraphs, 180, 2), 3);
    EXPECT_EQ(BookStructure::firstSubstantialChapterStart(chaptersOf(2, 3), paragraphs, 10'000, 5), 0);
    // The list is out of order: "Two" starts at 1 and ends where "One" begins at 3, so the start
    // of the earlier chapter is returned, not that of the first listed.
    EXPECT_EQ(BookStructure::firstSubstantialChapterStart(chaptersOf(3, 1), paragraphs, 180, 2), 1);
    EXPECT_EQ(BookStructure::firstSubstantialChapterStart({}, paragraphs, 180, 2), 0);
}

}  // namespace
}  // namespace tolvex
