/*
 * Checks two decisions of the reader: what a tap on a page does, and in which order text units are
 * translated around the screen. BookPageTaps::zone maps a horizontal position to previous, menu or
 * next and mirrors the sides for right-to-left text, which isRightToLeft tells from a language
 * code. BookReadingTranslation::order lists unit indexes without repeats: the visible ones, then
 * headings, then those ahead, then those behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "Books/Reader/BookPageTap.hpp"
#include "Books/Reader/BookReadingTranslation.hpp"

namespace tolvex {
namespace {

using Units = std::vector<std::int64_t>;

constexpr auto largestUnit = std::numeric_limits<std::int64_t>::max();

TEST(BookPageTap, ThirdsOfThePageTurnOrOpenTheMenu) {
    struct Case {
        double x;
        double width;
        BookPageTap leftToRight;
        BookPageTap rightToLeft;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // The side zones end at 30 and 70 of 100, and both borders belong to the menu: 29 turns the
    // page, 30 does not. A width that is zero, negative or NaN gives the menu, as does a NaN
    // position. Positions beyond an edge count for that side, and right-to-left swaps the sides
    // but not the menu.
    const std::vector<Case> cases{
        {10, 0, BookPageTap::menu, BookPageTap::menu},
        {10, -100, BookPageTap::menu, BookPageTap::menu},
        {10, nan, BookPageTap::menu, BookPageTap::menu},
        {30, 100, BookPageTap::menu, BookPageTap::menu},
        {70, 100, BookPageTap::menu, BookPageTap::menu},
        {50, 100, BookPageTap::menu, BookPageTap::menu},
        {29, 100, BookPageTap::previous, BookPageTap::next},
        {71, 100, BookPageTap::next, BookPageTap::previous},
        {250, 100, BookPageTap::next, BookPageTap::previous},
        {-5, 100, BookPageTap::previous, BookPageTap::next},
        {nan, 100, BookPageTap::menu, BookPageTap::menu},
        {infinity, 100, BookPageTap::next, BookPageTap::previous},
        {10, infinity, BookPageTap::previous, BookPageTap::next},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(BookPageTaps::zone(test.x, test.width, false), test.leftToRight) << test.x << "/" << test.width;
        EXPECT_EQ(BookPageTaps::zone(test.x, test.width, true), test.rightToLeft) << test.x << "/" << test.width;
    }
}

TEST(BookPageTap, RightToLeftLanguages) {
    // Case and whatever follows the language letters make no difference, so "Ur_PK" and even "arz"
    // match. A leading space is not trimmed, which is why " ar" fails below.
    for (const std::string code : {"AR", "ar-EG", "he", "fa-IR", "ur", "Ur_PK", "arz"}) {
        EXPECT_TRUE(BookPageTaps::isRightToLeft(code)) << code;
    }
    for (const std::string code : {"a", "", "en", "iw", "yi", "r", " ar", "e\u0301he"}) {
        EXPECT_FALSE(BookPageTaps::isRightToLeft(code)) << code;
    }
}

// Both ends are included: range(10, 14) has five units. The end must not lie more than one below
// the start, or the size would be negative before the cast.
Units range(std::int64_t from, std::int64_t to) {
    Units units(static_cast<std::size_t>(to - from + 1));
    std::iota(units.begin(), units.end(), from);
    return units;
}

Units concatenated(std::initializer_list<Units> parts) {
    Units all;
    for (const Units& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(BookReadingTranslation, TheScreenThenHeadingsThenAheadThenBehind) {
    struct Case {
        const char* name;
        std::int64_t first;
        std::int64_t last;
        std::int64_t count;
        std::int64_t pagesAhead;
        Units headings;
        Units expected;
    };
    // In the usual case the screen is 10–14, five units. Of the headings 12 is already listed, 200
    // and -1 are outside, and 50 counts once. Three screens ahead are 15 units, 15–29, and one
    // screen behind follows nearest first, 9 down to 5. Reversed ends are swapped, and a screen
    // outside the book shrinks to its nearest unit: 50–60 of 10 becomes 9, then 8. Fewer than one
    // page ahead acts as one.
    const std::vector<Case> cases{
        {"the usual",
         10,
         14,
         100,
         3,
         {0, 12, 50, 200, -1, 50},
         concatenated({range(10, 14), {0, 50}, range(15, 29), {9, 8, 7, 6, 5}})},
        {"reversed, nothing ahead", 3, 1, 4, 3, {}, {1, 2, 3, 0}},
        {"before the start", -5, -2, 10, 3, {}, {0, 1, 2, 3}},
        {"past the end", 50, 60, 10, 3, {}, {9, 8}},
        {"no pages ahead acts as one", 4, 5, 20, 0, {}, {4, 5, 6, 7, 3, 2}},
        {"negative pages ahead", 4, 5, 20, -9, {}, {4, 5, 6, 7, 3, 2}},
        {"nothing to translate", 4, 5, 0, 3, {1}, {}},
        {"a negative count", 4, 5, -3, 3, {1}, {}},
        {"a heading ahead keeps its place", 2, 3, 20, 1, {5, 1}, {2, 3, 5, 1, 4, 0}},
        {"ahead stops at the end", 6, 7, 9, 3, {}, {6, 7, 8, 5, 4}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(BookReadingTranslation::order(test.first, test.last, test.count, test.pagesAhead, test.headings),
                  test.expected)
            << test.name;
    }
    EXPECT_EQ(BookReadingTranslation::pagesAhead, 3);
}

TEST(BookReadingTranslation, HugeCountsAndScreensDoNotOverflow) {
    // Far ahead the screen times the pages would pass the largest count; the units stop at the book's end.
    EXPECT_EQ(BookReadingTranslation::order(largestUnit - 3, largestUnit - 2, largestUnit, largestUnit, {}),
              (Units{largestUnit - 3, largestUnit - 2, largestUnit - 1, largestUnit - 4, largestUnit - 5}));
    // The last unit is largestUnit - 1, so the screen clamps to it. One heading is out of range
    // and the other is already on screen, which leaves one unit behind.
    EXPECT_EQ(BookReadingTranslation::order(largestUnit, largestUnit, largestUnit, 3, {largestUnit, largestUnit - 1}),
              (Units{largestUnit - 1, largestUnit - 2}));
    // The ends must be clamped before the screen's length is taken, since the distance from the
    // smallest value to 0 does not fit in 64 bits.
    EXPECT_EQ(BookReadingTranslation::order(std::numeric_limits<std::int64_t>::min(), 0, 1, largestUnit, {}),
              (Units{0}));
}

}  // namespace
}  // namespace tolvex
