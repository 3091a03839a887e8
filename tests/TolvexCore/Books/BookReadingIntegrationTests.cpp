// The reading model over a real book: Debian's English live manual (unpacked by scripts/setup), read as plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/BookText.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Reader/BookPageNumbering.hpp"
#include "Books/Reader/BookPageSections.hpp"
#include "Books/Reader/BookSegmenter.hpp"
#include "Books/Reader/BookTranslationPieces.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// Unpacks the manual with a gzip process into a temporary folder and parses the result as plain
// text. The process has to be waited for before the file is read, or the text could be cut short.
ParsedBook englishLiveManual() {
    const test::TempDir folder;
    const std::filesystem::path manual =
        test::corpusFile("live-manual-txt", "usr/share/doc/live-manual/txt/live-manual.en.txt.gz");
    test::ChildProcess gzip("gzip", {"-dc", manual.string()}, {.output = folder / "manual.txt"});
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed gzip is
    // recorded and parsing goes on with whatever was written.
    EXPECT_EQ(gzip.wait(), 0);
    return BookParsers::parse(test::readFile(folder / "manual.txt"), BookFormat::txt, "live-manual.txt");
}

// All tests of the suite share one parsed book, because unpacking and parsing it for each of them
// would be slow. They must only read it, or the result of one would depend on another.
class BookReadingManual : public testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so the pointer is set by the
    // time a test body runs.
    static void SetUpTestSuite() { book = new ParsedBook(englishLiveManual()); }
    static void TearDownTestSuite() { delete book; }
    static ParsedBook* book;
};
ParsedBook* BookReadingManual::book = nullptr;

TEST_F(BookReadingManual, BlocksAtTheUsualLimitKeepEveryParagraphsTextInOrder) {
    std::vector<std::string> texts;
    for (const BookParagraph& paragraph : book->paragraphs) texts.push_back(paragraph.text);
    const std::vector<std::string> blocks = BookTranslationPieces::blocks(texts, BookTranslationPieces::blockLimit);
    // With a single block the limit would never come into play and the checks below would prove
    // little.
    ASSERT_GT(blocks.size(), 1U);
    std::string joinedTexts, joinedBlocks;
    for (const auto& text : texts) joinedTexts += (joinedTexts.empty() ? "" : " ") + text;
    for (const auto& block : blocks) joinedBlocks += (joinedBlocks.empty() ? "" : " ") + block;
    EXPECT_EQ(joinedBlocks, joinedTexts);
    // Each block fits the limit, unless it is one paragraph that alone is longer.
    std::size_t paragraph = 0;
    // Rebuilds each block from whole paragraphs, taking further ones until the text is at least as
    // long in bytes. For the block "a b" it takes "a", is still short, then takes "b". If a block
    // ended inside a paragraph, the rebuilt text would run past it and differ.
    for (const auto& block : blocks) {
        std::string rebuilt;
        std::size_t count = 0;
        while (paragraph < texts.size() && rebuilt.size() < block.size()) {
            rebuilt += (rebuilt.empty() ? "" : " ") + texts[paragraph++];
            ++count;
        }
        ASSERT_EQ(rebuilt, block) << "a block does not end at a paragraph's end";
        if (count > 1) {
            // The limit counts graphemes, whereas the loop above compares bytes.
            EXPECT_LE(std::int64_t(text::graphemeCount(block)), BookTranslationPieces::blockLimit);
        }
    }
    // No paragraph may be left over after the last block.
    EXPECT_EQ(paragraph, texts.size());
}

TEST_F(BookReadingManual, SegmentsCoverEveryWordOnce) {
    // Guards against a manual that was parsed to almost nothing, for which the loops below would
    // pass with little to check.
    ASSERT_GT(book->paragraphs.size(), 500U);
    std::size_t segmentCount = 0;
    for (const BookParagraph& paragraph : book->paragraphs) {
        const std::vector<BookWord> words = BookText::words(paragraph.text);
        const std::vector<BookSegment> segments = BookSegmenter::segments(paragraph, 0, std::nullopt, 0);
        segmentCount += segments.size();
        std::int64_t next = 0;
        for (const BookSegment& segment : segments) {
            // Each segment starts at the word where the previous one ended, which rules out both
            // gaps and overlaps.
            ASSERT_EQ(segment.startWordIndex, next) << paragraph.text;
            ASSERT_GT(segment.endWordIndex, segment.startWordIndex) << paragraph.text;
            const BookWord& first = words[static_cast<std::size_t>(segment.startWordIndex)];
            const BookWord& last = words[static_cast<std::size_t>(segment.endWordIndex - 1)];
            // The source text is one unbroken slice of the paragraph, from the start of the first
            // word to the end of the last, with the spacing between them as it stands. The end
            // word index is exclusive, hence the - 1 above.
            EXPECT_EQ(segment.sourceText,
                      paragraph.text.substr(first.range.lowerBound, last.range.upperBound - first.range.lowerBound));
            // Compares addresses, so only the last element itself counts as the end, not another
            // segment with equal content.
            EXPECT_EQ(segment.isParagraphEnd, &segment == &segments.back());
            EXPECT_EQ(segment.paragraphIndex, paragraph.id);
            next = segment.endWordIndex;
        }
        // For a paragraph without words there are no segments, and both sides are 0.
        EXPECT_EQ(next, std::ssize(words)) << paragraph.text;
    }
    // The same segments collected as one window over the whole book, numbered on.
    const BookSegmenter::Window window =
        BookSegmenter::window(book->paragraphs, 0, 0, 0, std::ssize(book->paragraphs), 1LL << 40);
    EXPECT_EQ(window.segments.size(), segmentCount);
    EXPECT_EQ(window.nextParagraph, std::ssize(book->paragraphs));
    // Ids start at 0 and run on across paragraphs, so the last one is the count less one.
    EXPECT_EQ(window.segments.back().id, static_cast<std::int64_t>(segmentCount) - 1);
}

TEST_F(BookReadingManual, SectionsCoverEveryParagraphOnce) {
    const std::vector<BookPageSection> sections =
        BookPageSections::split(book->paragraphs, BookPageSections::maxCharacters);
    ASSERT_FALSE(sections.empty());
    std::int64_t next = 0;
    for (const BookPageSection& section : sections) {
        // Sections are half-open ranges of paragraph indexes, and each has to begin where the one
        // before ended.
        ASSERT_EQ(section.lowerBound, next);
        ASSERT_GT(section.upperBound, section.lowerBound);
        const auto& first = book->paragraphs[static_cast<std::size_t>(section.lowerBound)];
        const auto& last = book->paragraphs[static_cast<std::size_t>(section.upperBound - 1)];
        // A section must not run from one chapter into the next.
        EXPECT_EQ(first.chapterIndex, last.chapterIndex);
        next = section.upperBound;
    }
    EXPECT_EQ(next, std::ssize(book->paragraphs));
    // The manual is longer than one section may grow, so it is cut by size; no section passes the limit unless it
    // is a single paragraph.
    EXPECT_GE(sections.size(), 2U);
    // Page numbering counts UTF-16 units, so the expected total is taken from the converted text
    // and not from its bytes.
    std::int64_t units = 0;
    for (const BookParagraph& paragraph : book->paragraphs) units += std::ssize(text::toUtf16(paragraph.text));
    const BookPageNumbering numbering(book->paragraphs, sections);
    EXPECT_EQ(numbering.totalCharacters(), units);
    for (std::size_t at = 0; at < sections.size(); ++at) {
        const std::int64_t size = numbering.sectionCharacters()[at];
        // A paragraph is never split between sections, so one that is over the limit by itself
        // gets a section of its own.
        const bool single = sections[at].upperBound - sections[at].lowerBound == 1;
        EXPECT_TRUE(size <= BookPageSections::maxCharacters || single) << at;
    }
    for (std::size_t at = 0; at < sections.size(); ++at) {
        const auto paragraph = sections[at].lowerBound;
        // Looks up both edges of the range, where an error of one would give the neighboring
        // section.
        EXPECT_EQ(BookPageSections::section(paragraph, sections), static_cast<std::int64_t>(at));
        EXPECT_EQ(BookPageSections::section(sections[at].upperBound - 1, sections), static_cast<std::int64_t>(at));
    }
}

}  // namespace
}  // namespace tolvex
