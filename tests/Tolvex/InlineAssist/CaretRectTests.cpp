/*
 * Checks the geometry of CaretRect: which sources count as precise, which screen a caret belongs
 * to, and how device pixels become Qt's coordinates. The screen tests share one layout of two
 * screens with different scales, because the mistakes to catch show up only where the scale is not
 * 1.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "InlineAssist/CaretRect.hpp"

namespace tolvex::test {
namespace {

// The match is exact: "Char" with a capital is not precise, and neither is an empty or absent
// source.
TEST(CaretRectTest, OnlyAMeasuredSourceIsPrecise) {
    const struct {
        std::optional<std::string> source;
        bool precise;
    } cases[] = {{"char", true},   {"insertion", true}, {"marker", true}, {"estimate", false},
                 {"mouse", false}, {"", false},         {"Char", false},  {std::nullopt, false}};
    for (const auto& c : cases) {
        CaretRect caret;
        caret.source = c.source;
        EXPECT_EQ(caret.precise(), c.precise) << c.source.value_or("none");
    }
}

CaretRect caretAt(double x, double y, double h = 0) {
    CaretRect caret;
    caret.x = x;
    caret.y = y;
    caret.h = h;
    return caret;
}

// The primary screen, and one to its right at twice the pixels: 1600 × 1200 device pixels from x 1000.
const std::vector<CaretRect::Screen> screens{{QRect(0, 0, 1000, 800), 1}, {QRect(1000, 0, 800, 600), 2}};

// A screen's far edges do not belong to it. The second spans x from 1000 up to 2600 (1000 + 800 ×
// 2), so 2599 is on it and 2600 falls back to the primary, index 0.
TEST(CaretRectTest, TheScreenHoldingTheCornerElseThePrimary) {
    const struct {
        const char* where;
        double x, y;
        std::optional<std::size_t> screen;
    } cases[] = {
        {"on the primary", 10, 10, 0},
        {"in the primary's last pixel", 999.5, 799.5, 0},
        {"on the primary's right edge", 1000, 10, 1},
        {"below every screen", 10, 800, 0},
        {"in the second's device pixels, beyond its size in Qt's", 2599, 1199, 1},
        {"right of every screen", 2600, 10, 0},
        {"left of every screen", -1, 10, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(caretAt(c.x, c.y).screenIn(screens), c.screen) << c.where;
    }
    // With no screens there is no primary to fall back to, so the result is empty.
    EXPECT_EQ(CaretRect{}.screenIn({}), std::nullopt);
}

TEST(CaretRectTest, ScalesFromTheScreensOrigin) {
    const CaretRect caret{2000, 1000, 40, 12.0, "Serif", "char"};
    const CaretRect onSecond = caret.scaledFor(screens[1]);
    // Only the distance from the screen's origin is divided: 1000 + (2000 - 1000) / 2 = 1500.
    // Dividing x itself would give 1000.
    EXPECT_DOUBLE_EQ(onSecond.x, 1500);
    EXPECT_DOUBLE_EQ(onSecond.y, 500);
    EXPECT_DOUBLE_EQ(onSecond.h, 20);
    // The font size is in points and the rest is no coordinate.
    EXPECT_EQ(onSecond.fontSize, 12.0);
    EXPECT_EQ(onSecond.fontFamily, "Serif");
    EXPECT_EQ(onSecond.source, "char");

    const CaretRect onPrimary = caretAt(300, 200, 18).scaledFor(screens[0]);
    EXPECT_DOUBLE_EQ(onPrimary.x, 300);
    EXPECT_DOUBLE_EQ(onPrimary.y, 200);
    EXPECT_DOUBLE_EQ(onPrimary.h, 18);
}

}  // namespace
}  // namespace tolvex::test
