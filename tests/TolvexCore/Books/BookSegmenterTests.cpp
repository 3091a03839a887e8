/*
 * Tests how a paragraph is cut into segments, how segments of several paragraphs are collected
 * into a window, and how a skip in seconds becomes a place in the book. A segment covers a
 * half-open range of words and ends at a sentence or clause end once it is long enough, or else at
 * a hard limit. A window numbers segments on across paragraphs and returns where the next one
 * starts. A skip moves by whole segments and takes their length in characters as time. The helpers
 * build texts of known length, from which the expected places follow.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Books/BookJSON.hpp"
#include "Books/Reader/BookSegmenter.hpp"

namespace tolvex {
namespace {

BookParagraph segmentedParagraph(std::string text, std::int64_t id = 0, std::int64_t chapter = 0) {
    return {.id = id, .chapterIndex = chapter, .text = std::move(text), .isHeading = false, .isFrontMatter = false};
}

// Puts spaces only between the words, so n words of 4 letters make 5 * n - 1 characters.
std::string wordsRepeated(std::string_view word, std::size_t count) {
    std::string text;
    for (std::size_t at = 0; at < count; ++at) text += (at ? " " : "") + std::string(word);
    return text;
}

// A sentence of `words` words of 4 letters and a full stop: 5 × words characters with the spaces.
std::string sentenceOfWords(std::size_t words) { return wordsRepeated("abcd", words - 1) + " abc."; }

struct SegmentSpan {
    std::int64_t start;
    std::int64_t end;
    bool paragraphEnd;
};

// Reduces segments to the three fields that the table of cases compares, so that ids and texts can
// be tested separately.
std::vector<SegmentSpan> segmentSpans(const std::vector<BookSegment>& segments) {
    std::vector<SegmentSpan> spans;
    for (const BookSegment& segment : segments) {
        spans.push_back({segment.startWordIndex, segment.endWordIndex, segment.isParagraphEnd});
    }
    return spans;
}

// The comparison of vectors and GoogleTest find this operator and PrintTo by the namespace of
// SegmentSpan, so both have to stay in it.
bool operator==(const SegmentSpan& a, const SegmentSpan& b) {
    return a.start == b.start && a.end == b.end && a.paragraphEnd == b.paragraphEnd;
}

// Prints a span such as "0-12 end" in failure messages; without it GoogleTest would show raw
// bytes.
void PrintTo(const SegmentSpan& span, std::ostream* out) {
    *out << span.start << "-" << span.end << (span.paragraphEnd ? " end" : "");
}

TEST(BookSegmenter, SegmentsEndAtSentencesClausesAndTheHardLimit) {
    struct Case {
        const char* name;
        std::string text;
        std::int64_t start;
        std::vector<SegmentSpan> expected;
    };
    // Twelve sentences of 12 words are 60 characters each; 60 words of 4 letters run to 300 without a stop.
    const std::string clauses = wordsRepeated("abcd", 41) + " abc, " + wordsRepeated("abcd", 5);
    // A sentence end counts only once the segment is long enough: from word 2 the first sentence
    // still has 10 words and is cut at 12, from word 5 only 7 words, so the segment runs on to 24.
    // A clause end counts from 210 characters: 41 words of 5 and "abc, " make exactly 210. Without
    // punctuation the cut comes after 54 words, 54 * 5 = 270 with the spaces. A stop followed by a
    // closing quote does not end a segment. A start outside the words moves to the first or last
    // one.
    const std::vector<Case> cases{
        {"no words", "  \t ", 0, {}},
        {"one word", "Слово", 0, {{0, 1, true}}},
        {"too short a sentence", "Да. Нет.", 0, {{0, 2, true}}},
        {"three sentences",
         sentenceOfWords(12) + " " + sentenceOfWords(12) + "  " + sentenceOfWords(12),
         0,
         {{0, 12, false}, {12, 24, false}, {24, 36, true}}},
        {"no punctuation", wordsRepeated("abcd", 60), 0, {{0, 54, false}, {54, 60, true}}},
        {"a clause end from 210", clauses, 0, {{0, 42, false}, {42, 47, true}}},
        {"a clause end before 210", wordsRepeated("abcd", 30) + ", " + wordsRepeated("abcd", 3), 0, {{0, 33, true}}},
        {"a stop behind a closing quote",
         wordsRepeated("abcd", 9) + " «abc.» " + wordsRepeated("abcd", 3),
         0,
         {{0, 13, true}}},
        {"an ellipsis",
         wordsRepeated("abcd", 9) + " abc… " + wordsRepeated("abcd", 2),
         0,
         {{0, 10, false}, {10, 12, true}}},
        {"a dash from 210",
         wordsRepeated("abcd", 41) + " abc— " + wordsRepeated("abcd", 2),
         0,
         {{0, 42, false}, {42, 44, true}}},
        {"start past the end", "one two three", 7, {{2, 3, true}}},
        {"negative start", "one two", -4, {{0, 2, true}}},
        {"start inside", sentenceOfWords(12) + " " + sentenceOfWords(12), 2, {{2, 12, false}, {12, 24, true}}},
        {"too short from inside", sentenceOfWords(12) + " " + sentenceOfWords(12), 5, {{5, 24, true}}},
        // An "é" written with a combining accent and a flag are one character each: 14 + 4 such words with their
        // spaces reach 36, "y." 39 (too short) and "abcd." 45. Counted in code points "y." would end the segment.
        {"graphemes with accents and a flag",
         wordsRepeated("e\u0301", 14) + " " + wordsRepeated("🇫🇷", 4) + " y. abcd. tail",
         0,
         {{0, 20, false}, {20, 21, true}}},
    };
    for (const Case& test : cases) {
        // With nullopt the segmenter splits the text into words itself.
        EXPECT_EQ(segmentSpans(BookSegmenter::segments(segmentedParagraph(test.text), test.start, std::nullopt, 0)),
                  test.expected)
            << test.name;
    }
}

TEST(BookSegmenter, SegmentsCarryIdsTextAndTheParagraph) {
    BookParagraph paragraph = segmentedParagraph(sentenceOfWords(12) + "   " + sentenceOfWords(12), 7, 3);
    paragraph.isHeading = true;
    // The last argument is the id of the first segment; the following ones count up from it.
    const std::vector<BookSegment> segments = BookSegmenter::segments(paragraph, 0, std::nullopt, 40);
    ASSERT_EQ(segments.size(), 2U);
    EXPECT_EQ(segments[0].id, 40);
    EXPECT_EQ(segments[1].id, 41);
    EXPECT_EQ(segments[1].sourceText, sentenceOfWords(12));
    EXPECT_EQ(segments[0].paragraphIndex, 7);
    EXPECT_EQ(segments[0].chapterIndex, 3);
    EXPECT_TRUE(segments[0].isHeading);
    // The text starts at the requested word and keeps the tab between the words as it is.
    EXPECT_EQ(BookSegmenter::segments(segmentedParagraph("a  b\tc"), 1, std::nullopt, 0)[0].sourceText, "b\tc");
    // Ids near the top of the range stay there instead of wrapping.
    const auto top = std::numeric_limits<std::int64_t>::max();
    // Both segments get the highest id here, so ids are no longer distinct at the top of the
    // range.
    EXPECT_EQ(BookSegmenter::segments(paragraph, 0, std::nullopt, top)[1].id, top);
}

TEST(BookSegmenter, AWordListFromElsewhereIsNeverReadPastTheText) {
    // The second word claims bytes 40 to 90 of a text that has 3, as a list made for another text
    // could.
    const std::vector<BookWord> words{{0, {0, 3}, "one"}, {1, {40, 90}, "two"}};
    const std::vector<BookSegment> segments = BookSegmenter::segments(segmentedParagraph("one"), 0, words, 0);
    ASSERT_EQ(segments.size(), 1U);
    EXPECT_EQ(segments[0].sourceText, "one");
    // Only the slice of text is cut to the paragraph; the word range still covers both words of
    // the list.
    EXPECT_EQ(segments[0].endWordIndex, 2);
    const std::vector<BookSegment> fromFar = BookSegmenter::segments(segmentedParagraph("one"), 1, words, 0);
    ASSERT_EQ(fromFar.size(), 1U);
    // The start, 40, is already past the text. std::string::substr throws for such a start, so it
    // has to be limited as well as the end.
    EXPECT_EQ(fromFar[0].sourceText, "");
}

std::vector<BookParagraph> segmentedBook(const std::vector<std::string>& texts) {
    std::vector<BookParagraph> paragraphs;
    // The size is read before the paragraph is added, so each id equals the paragraph's index.
    for (const std::string& text : texts) paragraphs.push_back(segmentedParagraph(text, std::ssize(paragraphs)));
    return paragraphs;
}

TEST(BookSegmenter, WindowsCollectParagraphsUpToTheirLimits) {
    const std::string two = sentenceOfWords(12) + " " + sentenceOfWords(12);
    const std::vector<BookParagraph> book = segmentedBook({"", " ", "one two", two, "three", "four five"});
    struct Case {
        const char* name;
        std::int64_t from;
        std::int64_t word;
        std::int64_t maxParagraphs;
        std::int64_t maxCharacters;
        std::vector<std::int64_t> paragraphs;  // of the segments, in order
        std::int64_t next;
    };
    // Paragraphs without words are passed over and do not use up the paragraph limit: from 0 with
    // a limit of 1 the window takes paragraph 2 and continues at 3. A limit of 124 characters has
    // room for the 119 of paragraph 3 and the 5 of "three", so "four five" is left for the next
    // window. Starting at word 12 leaves only the second segment of paragraph 3.
    const std::vector<Case> cases{
        {"at the end", 6, 0, 5, 1000, {}, 6},
        {"past the end", 60, 0, 5, 1000, {}, 6},
        {"empty paragraphs passed over", 0, 0, 1, 1000, {2}, 3},
        {"negative start", -3, 0, 1, 1000, {2}, 3},
        {"paragraph limit", 2, 0, 2, 1000, {2, 3, 3}, 4},
        {"character limit", 3, 0, 9, 124, {3, 3, 4}, 5},
        {"to the end", 3, 0, 9, 10'000, {3, 3, 4, 5}, 6},
        {"word only in the first", 3, 12, 2, 10'000, {3, 4}, 5},
    };
    for (const Case& test : cases) {
        const BookSegmenter::Window window =
            BookSegmenter::window(book, test.from, test.word, 10, test.maxParagraphs, test.maxCharacters);
        std::vector<std::int64_t> paragraphs;
        for (std::size_t at = 0; at < window.segments.size(); ++at) {
            paragraphs.push_back(window.segments[at].paragraphIndex);
            // Ids start at the 10 passed in and do not start over at a new paragraph.
            EXPECT_EQ(window.segments[at].id, 10 + static_cast<std::int64_t>(at)) << test.name;
        }
        EXPECT_EQ(paragraphs, test.paragraphs) << test.name;
        EXPECT_EQ(window.nextParagraph, test.next) << test.name;
    }
    // In an empty book the next paragraph is 0, which is also the end.
    EXPECT_EQ(BookSegmenter::window({}, 0, 0, 0, 1, 1).nextParagraph, 0);
}

TEST(BookSegmenter, SkipsLandOnSegmentStarts) {
    // Paragraph 1 has segments at words 0, 12 and 24; each takes 60 characters, 6 seconds at 10 a second.
    const std::string three = sentenceOfWords(12) + " " + sentenceOfWords(12) + " " + sentenceOfWords(12);
    const std::vector<BookParagraph> book = segmentedBook({"intro words", three, "", "last"});
    using Place = BookSegmenter::Place;
    struct Case {
        const char* name;
        std::int64_t paragraph;
        std::int64_t word;
        double seconds;
        std::int64_t maxSteps;
        Place expected;
    };
    // The starting word is first moved to the start of its segment: word 15 becomes 12, even for a
    // skip of no time. Each step then uses up the time of a segment. A sentence has 59 characters,
    // 5.9 seconds at 10 a second, so 5.9 moves one segment, and 6 leaves 0.1 over, which moves one
    // more. Empty paragraphs are passed over, both ends of the book stop the skip, and maxSteps
    // ends it even with time left.
    const std::vector<Case> cases{
        {"no time", 1, 15, 0, 10, {1, 12}},
        {"no steps", 1, 15, 30, 0, {1, 12}},
        {"one segment's time", 1, 0, 5.9, 10, {1, 12}},
        {"a little more", 1, 0, 6, 10, {1, 24}},
        {"a little moves one", 1, 0, 0.1, 10, {1, 12}},
        {"over an empty paragraph", 1, 30, 1, 10, {3, 0}},
        {"from the book's end", 3, 0, 100, 10, {3, 0}},
        {"back one step", 1, 3, -100, 1, {0, 0}},
        {"back in the paragraph", 1, 30, -5.9, 10, {1, 12}},
        {"a word past the segments", 1, 99, 0, 10, {1, 24}},
        {"a negative word", 1, -5, 0, 10, {1, 0}},
        {"past the last paragraph", 60, 0, 0, 10, {3, 0}},
        {"an empty paragraph goes on to the next", 2, 5, 0, 10, {3, 0}},
        {"step limit", 1, 0, 1000, 1, {1, 12}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(BookSegmenter::skipTarget(book, test.paragraph, test.word, test.seconds, 1, 10, test.maxSteps),
                  test.expected)
            << test.name;
    }
    // Tempo below 0.5 reads as 0.5: each segment then takes 11.8 seconds.
    EXPECT_EQ(BookSegmenter::skipTarget(book, 1, 0, 11.8, 0.1, 10, 10), (Place{1, 12}));
    EXPECT_EQ(BookSegmenter::skipTarget(book, 1, 0, 12, 0.1, 10, 10), (Place{1, 24}));
    // At normal tempo the same 11.8 seconds are worth two segments of 5.9.
    EXPECT_EQ(BookSegmenter::skipTarget(book, 1, 0, 11.8, 1, 10, 10), (Place{1, 24}));
    // A short segment counts as 12 characters: "b" takes 1.2 seconds.
    EXPECT_EQ(BookSegmenter::skipTarget(segmentedBook({"a", "b", "c"}), 0, 0, 1.1, 1, 10, 10), (Place{1, 0}));
}

TEST(BookSegmenter, SkipsFallBackToEarlierParagraphsOrNothing) {
    const std::vector<BookParagraph> book = segmentedBook({"one two", "three", "", " "});
    // Paragraph 9 does not exist and the last two have no words, so the nearest place with text is
    // paragraph 1.
    EXPECT_EQ(BookSegmenter::skipTarget(book, 9, 0, 5, 1, 10, 10), (BookSegmenter::Place{1, 0}));
    // There is no text after paragraph 2, so the place falls back to paragraph 1. The 5 seconds
    // back are not spent from there, or the result would be paragraph 0.
    EXPECT_EQ(BookSegmenter::skipTarget(book, 2, 0, -5, 1, 10, 10), (BookSegmenter::Place{1, 0}));
    // Without a single word there is no place to land on, so the result is empty, as it is for a
    // book without paragraphs.
    EXPECT_EQ(BookSegmenter::skipTarget(segmentedBook({"", " "}), 0, 0, 5, 1, 10, 10), std::nullopt);
    EXPECT_EQ(BookSegmenter::skipTarget({}, 0, 0, 5, 1, 10, 10), std::nullopt);
}

TEST(BookSegmenter, ABookWithIdsThatAreNotPositionsStaysInsideItsParagraphs) {
    // Ids, chapter indexes and the body start all lie outside the lists, and the decoder still
    // accepts the book, so the segmenter cannot rely on them as indexes.
    const ParsedBook book = bookFromJson(R"({"title":"T","detectedLanguage":"","bodyStartIndex":99,
        "chapters":[{"id":5,"title":"C","startParagraph":-4,"isFrontMatter":false}],
        "paragraphs":[{"id":900,"chapterIndex":-7,"text":"one two","isHeading":false,"isFrontMatter":false},
                      {"id":-3,"chapterIndex":40,"text":"three four","isHeading":false,"isFrontMatter":false}]})");
    const BookSegmenter::Window window = BookSegmenter::window(book.paragraphs, 0, 0, 0, 9, 9999);
    ASSERT_EQ(window.segments.size(), 2U);
    // The window numbers paragraphs by their place in the list, not by the ids 900 and -3, while
    // the chapter index is passed on as stored.
    EXPECT_EQ(window.segments[0].paragraphIndex, 0);
    EXPECT_EQ(window.segments[1].paragraphIndex, 1);
    EXPECT_EQ(window.segments[1].chapterIndex, 40);
    const auto target = BookSegmenter::skipTarget(book.paragraphs, book.bodyStartIndex, 0, 5, 1, 10, 9);
    // A skip from the body start of 99 lands on the last paragraph.
    EXPECT_EQ(target, (BookSegmenter::Place{1, 0}));
    // "one two" takes little more than a second, and the time left over cannot lead past the last
    // paragraph.
    EXPECT_EQ(BookSegmenter::skipTarget(book.paragraphs, 0, 0, 5, 1, 10, 9), (BookSegmenter::Place{1, 0}));
}

}  // namespace
}  // namespace tolvex
