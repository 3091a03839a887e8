/*
 * Checks how a book is cut into sections and how page numbers are worked out when page counts are
 * known for just some of them. BookPageSections::split turns paragraphs into half-open paragraph
 * ranges, and BookPageNumbering takes the same paragraphs with those ranges and measures them in
 * UTF-16 units. Page questions then combine a map of known page counts with an estimated number of
 * characters per page. The tests also feed ranges, counts and rates far outside the book, where
 * results must clamp or saturate instead of overflowing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Books/BookJSON.hpp"
#include "Books/Reader/BookPageNumbering.hpp"
#include "Books/Reader/BookPageSections.hpp"

namespace tolvex {
namespace {

using Sections = std::vector<BookPageSection>;
using Known = BookPageNumbering::Known;

constexpr auto largestCount = std::numeric_limits<std::int64_t>::max();

// Paragraphs of the given UTF-16 lengths and chapters.
std::vector<BookParagraph> paragraphsOfLengths(
    const std::vector<std::pair<std::size_t, std::int64_t>>& lengthsAndChapters) {
    std::vector<BookParagraph> paragraphs;
    for (const auto& [length, chapter] : lengthsAndChapters) {
        // The size before the push becomes the id, so ids run 0, 1, 2 and match positions. The
        // text is ASCII, which makes its byte length equal its UTF-16 length.
        paragraphs.push_back({std::ssize(paragraphs), chapter, std::string(length, 'x'), false, false});
    }
    return paragraphs;
}

TEST(BookPageSections, SplitsAtChaptersAndSizes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::int64_t>> paragraphs;
        std::int64_t maxCharacters;
        Sections expected;
    };
    // The limit is inclusive: 100 + 100 fits in 200 but not in 199. A chapter change closes a
    // section even when there is room left. A paragraph is not cut, so the one of 200,000 units
    // fills a section by itself and the two short ones share the next. Empty paragraphs add
    // nothing and fit even a limit of 0.
    const std::vector<Case> cases{
        {"none", {}, 250, {}},
        {"two fit", {{100, 0}, {100, 0}, {100, 0}}, 250, {{0, 2}, {2, 3}}},
        {"exactly the limit", {{100, 0}, {100, 0}, {100, 0}}, 200, {{0, 2}, {2, 3}}},
        {"one under", {{100, 0}, {100, 0}, {100, 0}}, 199, {{0, 1}, {1, 2}, {2, 3}}},
        {"a chapter change", {{10, 0}, {10, 0}, {10, 1}}, 250, {{0, 2}, {2, 3}}},
        {"a long first paragraph", {{200'000, 0}, {10, 0}, {10, 0}}, BookPageSections::maxCharacters, {{0, 1}, {1, 3}}},
        {"empty paragraphs", {{0, 0}, {0, 0}}, 0, {{0, 2}}},
        {"no limit", {{5, 0}, {5, 0}}, largestCount, {{0, 2}}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(BookPageSections::split(paragraphsOfLengths(test.paragraphs), test.maxCharacters), test.expected)
            << test.name;
    }
    // Lengths are UTF-16 units: an emoji counts 2, "é" 1 (though 2 bytes).
    std::vector<BookParagraph> units = paragraphsOfLengths({{0, 0}, {0, 0}});
    units[0].text = "🙂🙂";
    units[1].text = "é";
    // The two emoji take 4 units and "é" takes 1, so the sum is 5 and a limit of 4 must split.
    // Counting code points would give 3 and keep them together; counting bytes would give 10 and
    // split at 5 as well.
    EXPECT_EQ(BookPageSections::split(units, 4), (Sections{{0, 1}, {1, 2}}));
    EXPECT_EQ(BookPageSections::split(units, 5), (Sections{{0, 2}}));
    units[1].text = "ééé";
    EXPECT_EQ(BookPageSections::split(units, 7), (Sections{{0, 2}}));
}

// Ranges exclude their end, so paragraph 5 belongs to section 1, not section 0. Positions outside
// the book go to the nearest section: -3 gives 0 and 40 gives 2.
TEST(BookPageSections, FindsTheSectionOfAParagraph) {
    const Sections sections{{0, 5}, {5, 9}, {9, 12}};
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases{
        {0, 0},
        {5, 1},
        {8, 1},
        {9, 2},
        {11, 2},
        {40, 2},
        {-3, 0},
        {largestCount, 2},
        {std::numeric_limits<std::int64_t>::min(), 0},
    };
    for (const auto& [paragraph, expected] : cases) {
        EXPECT_EQ(BookPageSections::section(paragraph, sections), expected) << paragraph;
    }
    EXPECT_EQ(BookPageSections::section(7, {{0, 12}}), 0);
    // The result is 0 even when there are no sections, so it is a valid index just when the list
    // is not empty.
    EXPECT_EQ(BookPageSections::section(7, {}), 0);
}

// Section starts 0, 3,000, 5,000 and 9,000 in a book of 12,000 units.
BookPageNumbering fourSections() {
    // Each paragraph has its own chapter, which forces one section per paragraph. The uneven
    // lengths make an estimate by characters differ from one by section count.
    const std::vector<BookParagraph> paragraphs = paragraphsOfLengths({{3000, 0}, {2000, 1}, {4000, 2}, {3000, 3}});
    return {paragraphs, BookPageSections::split(paragraphs, BookPageSections::maxCharacters)};
}

TEST(BookPageNumbering, CountsCharactersPerSection) {
    const BookPageNumbering numbering = fourSections();
    EXPECT_EQ(numbering.sectionStarts(), (std::vector<std::int64_t>{0, 3000, 5000, 9000}));
    EXPECT_EQ(numbering.sectionCharacters(), (std::vector<std::int64_t>{3000, 2000, 4000, 3000}));
    EXPECT_EQ(numbering.totalCharacters(), 12000);
    const BookPageNumbering none({}, {});
    EXPECT_TRUE(none.sectionStarts().empty());
    EXPECT_EQ(none.totalCharacters(), 0);
    // An emoji before a word moves what follows by 2 UTF-16 units.
    std::vector<BookParagraph> emoji = paragraphsOfLengths({{0, 0}, {0, 0}});
    emoji[0].text = "🙂 word";
    emoji[1].text = "x";
    const BookPageNumbering units(emoji, {{0, 1}, {1, 2}});
    // "🙂 word" is 2 + 1 + 4 = 7 units, so the second section starts at 7.
    EXPECT_EQ(units.sectionStarts(), (std::vector<std::int64_t>{0, 7}));
}

TEST(BookPageNumbering, SectionsPastTheParagraphsAreClampedToThem) {
    const std::vector<BookParagraph> paragraphs = paragraphsOfLengths({{10, 0}, {20, 0}, {30, 0}});
    struct Case {
        const char* name;
        Sections sections;
        std::vector<std::int64_t> characters;
    };
    // Both ends of a range are clamped to the three paragraphs before lengths are summed. {2, 9}
    // becomes {2, 3} and holds 30; {-4, 1} becomes {0, 1} and holds 10. A reversed range counts 0
    // instead of a negative length.
    const std::vector<Case> cases{
        {"past the end", {{0, 2}, {2, 9}}, {30, 30}},
        {"wholly past the end", {{5, 9}}, {0}},
        {"before the start", {{-4, 1}, {1, 3}}, {10, 50}},
        {"reversed", {{2, 1}}, {0}},
        {"the widest", {{std::numeric_limits<std::int64_t>::min(), largestCount}}, {60}},
    };
    for (const Case& test : cases) {
        const BookPageNumbering numbering(paragraphs, test.sections);
        EXPECT_EQ(numbering.sectionCharacters(), test.characters) << test.name;
    }
    // A book read back from its stored form, with ids and chapters that are not positions.
    const ParsedBook book = bookFromJson(R"({"title":"T","detectedLanguage":"","bodyStartIndex":-9,
        "chapters":[{"id":3,"title":"C","startParagraph":77,"isFrontMatter":true}],
        "paragraphs":[{"id":12,"chapterIndex":5,"text":"ab","isHeading":false,"isFrontMatter":false},
                      {"id":-1,"chapterIndex":-5,"text":"cd","isHeading":true,"isFrontMatter":false}]})");
    const Sections sections = BookPageSections::split(book.paragraphs, BookPageSections::maxCharacters);
    // The split follows the change of chapterIndex from 5 to -5; the ids 12 and -1 play no part.
    EXPECT_EQ(sections, (Sections{{0, 1}, {1, 2}}));
    // The stored body start of -9 serves as a section start and the end lies past the book.
    // Clamping leaves both paragraphs, 2 + 2 units.
    const BookPageNumbering numbering(book.paragraphs, {{book.bodyStartIndex, 40}});
    EXPECT_EQ(numbering.totalCharacters(), 4);
}

// A base is the number of pages before a section. It adds the known counts of the unbroken run
// just before that section to an estimate for the characters ahead of the run.
TEST(BookPageNumbering, PagesComeFromKnownRunsAndEstimates) {
    const BookPageNumbering book = fourSections();
    const Known runOfTwo{{0, 2}, {1, 1}};
    const Known second{{1, 4}};
    struct Case {
        const char* name;
        std::int64_t result;
        std::int64_t expected;
    };
    // With section 1 known to have 4 pages, the base of section 2 is 3,000 / 1,000 + 4 = 7. If the
    // section just before is unknown, the estimate stands alone: 9,000 / 1,000 = 9. A number is
    // base + page + 1, so 3 + 4 + 1 = 8. The total is the larger of the whole-book estimate, 12,
    // and what known sections reach: 40 pages in section 1 give 3 + 40 = 43. Without a usable rate
    // the total still does not drop below 1.
    const std::vector<Case> cases{
        {"base after a known run", book.base(2, runOfTwo, 1000), 3},
        {"base after an unknown section", book.base(3, runOfTwo, 1000), 9},
        {"number", book.number(3, 0, runOfTwo, 1000), 10},
        {"number of a later page", book.number(2, 4, runOfTwo, 1000), 8},
        {"a negative page counts as 0", book.number(2, -4, runOfTwo, 1000), 4},
        {"total", book.total(runOfTwo, 1000), 12},
        {"base after one known section", book.base(2, second, 1000), 7},
        {"total with one known section", book.total(second, 1000), 12},
        {"total raised by a known section", book.total({{1, 40}}, 1000), 43},
        {"base of section 0", book.base(0, second, 1000), 0},
        {"base past the sections", book.base(4, second, 1000), 0},
        {"base before the sections", book.base(-1, second, 1000), 0},
        {"half rounds up", book.base(1, {}, 1200), 3},  // 3,000 / 1,200 = 2.5
        {"below half rounds down", book.base(1, {}, 1201), 2},
        {"total rounds up", book.total({}, 1100), 11},
        {"total without an estimate", book.total({}, 0), 1},
        {"total without a number", book.total({}, std::nan("")), 1},
        {"total at least 1", book.total({{0, -50}}, 0), 1},
        {"known pages out of range are ignored", book.total({{7, 500}, {-1, 500}}, 0), 1},
        {"a zero count is used as it is", book.total({{3, 0}}, 0), 1},
        {"total of an unbroken run", book.total({{0, 2}, {1, 1}, {2, 5}, {3, 1}}, 1000), 12},
        {"total of a long run", book.total({{0, 20}, {1, 1}, {2, 5}, {3, 1}}, 1000), 27},
    };
    for (const Case& test : cases) EXPECT_EQ(test.result, test.expected) << test.name;
}

TEST(BookPageNumbering, ExtremeCountsAndRatesStayInRange) {
    const BookPageNumbering book = fourSections();
    // Adding two of these counts already passes the 64-bit range, so sums must stop at the largest
    // value instead of wrapping to a negative page.
    const Known huge{{0, largestCount}, {1, largestCount}, {2, largestCount}};
    EXPECT_EQ(book.base(3, huge, 1000), largestCount);
    EXPECT_EQ(book.base(3, {{1, largestCount}, {2, 1}}, 1000), largestCount);  // 3 estimated pages, then more than fit
    EXPECT_EQ(book.number(3, largestCount, huge, 1000), largestCount);
    EXPECT_EQ(book.total(huge, 1000), largestCount);
    // 3,000 / 1e-300 is about 3e303, a finite double too big for an integer, so the quotient has
    // to be limited before it is converted.
    EXPECT_EQ(book.base(1, {}, 1e-300), largestCount);
    EXPECT_EQ(book.total({}, 1e-300), largestCount);
    EXPECT_EQ(book.total({}, std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ(book.number(1, largestCount, {}, 1e-300), largestCount);
    const Known negative{{0, std::numeric_limits<std::int64_t>::min()}, {1, std::numeric_limits<std::int64_t>::min()}};
    // Sums saturate downwards too. The total is unaffected, because its estimate of 12 pages is
    // larger than the negative run.
    EXPECT_EQ(book.base(2, negative, 1000), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(book.total(negative, 1000), 12);
    EXPECT_EQ(book.charactersPerPage(huge), 9000.0 / (static_cast<double>(largestCount)));
}

// The rate is the characters of the known sections divided by their pages: (3,000 + 2,000) / (2 +
// 1). Without a positive page count in an existing section there is nothing to divide by and the
// answer is nullopt.
TEST(BookPageNumbering, CharactersPerPageAndFractions) {
    const BookPageNumbering book = fourSections();
    EXPECT_EQ(book.charactersPerPage({{0, 2}, {1, 1}}), 5000.0 / 3);
    EXPECT_EQ(book.charactersPerPage({{0, 0}}), std::nullopt);
    EXPECT_EQ(book.charactersPerPage({{7, 3}}), std::nullopt);
    EXPECT_EQ(book.charactersPerPage({{-1, 3}, {2, -1}}), std::nullopt);
    EXPECT_EQ(book.charactersPerPage({}), std::nullopt);
    const std::vector<BookParagraph> paragraphs = paragraphsOfLengths({{3000, 0}, {3000, 1}});
    const BookPageNumbering two(paragraphs, BookPageSections::split(paragraphs, BookPageSections::maxCharacters));
    struct Case {
        std::int64_t section;
        std::int64_t character;
        double expected;
    };
    // A fraction is the section's start plus the character, over the whole book: (3,000 + 500) /
    // 6,000. Character -40 counts as 0 and gives 0.5, while 90,000 stops at 1. A section outside
    // the book gives 0.
    const std::vector<Case> cases{
        {1, 500, 3500.0 / 6000}, {1, -40, 0.5}, {1, 90'000, 1}, {0, 0, 0}, {2, 10, 0}, {-1, 10, 0},
        {1, largestCount, 1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(two.fraction(test.section, test.character), test.expected) << test.section << " " << test.character;
    }
    // An empty book has a total of 0, so it must answer 0 without dividing.
    EXPECT_EQ(BookPageNumbering({}, {}).fraction(0, 5), 0);
}

}  // namespace
}  // namespace tolvex
