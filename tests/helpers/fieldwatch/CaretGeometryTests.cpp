#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "CaretGeometry.hpp"

namespace tolvex::fieldwatch {
namespace {

TEST(CaretGeometry, OnlyPlausibleBoundsPlaceACaret) {
    EXPECT_TRUE(isUsableCaretBounds({10, 20, 2, 14}));
    EXPECT_TRUE(isUsableCaretBounds({0, 5, 0, 300}));
    EXPECT_FALSE(isUsableCaretBounds({0, 0, 2, 14}));     // the origin: not measured
    EXPECT_FALSE(isUsableCaretBounds({10, 20, 2, 1}));    // too flat
    EXPECT_FALSE(isUsableCaretBounds({10, 20, 2, 301}));  // taller than a line can be
    EXPECT_FALSE(isUsableCaretBounds({-1, -1, 0, 0}));
    EXPECT_FALSE(isUsableCaretBounds({std::numeric_limits<double>::infinity(), 20, 2, 14}));
    EXPECT_FALSE(isUsableCaretBounds({10, std::numeric_limits<double>::quiet_NaN(), 2, 14}));
}

TEST(CaretGeometry, TheThirdLineOfAShortFrameStaysInsideIt) {
    const Rect caret = estimateCaretInFrame(u"one\ntwo\nthree", 13, {100, 200, 300, 50});
    EXPECT_EQ(caret.y, 230);  // min(200 + 6 + 40, 200 + 50 - 20)
    EXPECT_EQ(caret.x, 100 + 4 + 5 * 7);
    EXPECT_EQ(caret.height, 20);
}

TEST(CaretGeometry, TheEstimateFollowsTheCursorsLineAndColumn) {
    const Rect frame{0, 0, 400, 300};
    EXPECT_EQ(estimateCaretInFrame(u"ab\ncd", 2, frame).x, 4 + 14);
    EXPECT_EQ(estimateCaretInFrame(u"ab\ncd", 3, frame).x, 4);  // an empty line
    EXPECT_EQ(estimateCaretInFrame(u"ab\ncd", 3, frame).y, 26);
    EXPECT_EQ(estimateCaretInFrame(u"\u65E5\u672C", 2, frame).x, 4 + 28);  // wide characters
    EXPECT_EQ(estimateCaretInFrame(u"e\u0301", 2, frame).x, 4 + 7);        // one composed character
    // A cursor outside the text measures the whole text.
    EXPECT_EQ(estimateCaretInFrame(u"abc", -1, frame).x, 4 + 21);
    EXPECT_EQ(estimateCaretInFrame(u"abc", 9, frame).x, 4 + 21);
    // Never past the frame's right edge less 8.
    EXPECT_EQ(estimateCaretInFrame(std::u16string(100, u'm'), 100, frame).x, 392);
}

// A single-line field 22 high whose character boxes, 9 wide and 14 high, are measured from its top-left corner.
TEST(CaretGeometry, BoxesMeasuredFromTheCornerAreMovedToWhereTheFieldDrawsThem) {
    const Rect frame{451, 268, 378, 22};
    const Rect fourth{451 + 3 * 9, 268, 9, 14};
    EXPECT_TRUE(isCornerAnchored(fourth, frame));
    EXPECT_FALSE(isCornerAnchored({478, 272, 9, 14}, frame));  // on the field's line
    EXPECT_FALSE(isCornerAnchored({478, 268, 9, 22}, frame));  // as high as the field
    EXPECT_FALSE(isCornerAnchored(fourth, {451, 260, 378, 40}));

    // The caret offset nearest a column, for five characters drawn from `textLeft` on.
    const auto drawnFrom = [](double textLeft) {
        return
            [textLeft](double x) -> std::optional<long> { return std::clamp(std::lround((x - textLeft) / 9), 0L, 5L); };
    };
    const struct {
        const char* name;
        std::function<std::optional<long>(double)> offsetAt;
        double x;
    } cases[] = {
        {"drawn 4 right", drawnFrom(455), fourth.x + 4},
        {"drawn where measured", drawnFrom(451), fourth.x},
        {"drawn 2 left", drawnFrom(449), fourth.x - 2},
        {"no hit testing", [](double) { return std::optional<long>(); }, fourth.x},
        {"drawn past the search", drawnFrom(451 + 200), fourth.x},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect drawn = drawnBox(fourth, frame, 3, c.offsetAt);
        EXPECT_EQ(drawn.x, c.x);
        EXPECT_EQ(drawn.y, 272);  // 268 + (22 - 14) / 2
        EXPECT_EQ(drawn.width, 9);
        EXPECT_EQ(drawn.height, 14);
    }
}

}  // namespace
}  // namespace tolvex::fieldwatch
