#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "Kit/A/AIconTile.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::near;
using test::over;
using test::paintedOver;

class IconTile : public test::KitFixture {
protected:
    // A middle grey, over which the light and the dark soft grounds both show.
    static QColor backdrop() { return QColor(128, 128, 128); }
    static QColor ground(const QWidget& tile) { return over(kit::resolve(A::soft, &tile), backdrop()); }
};

// The columns, left and right, of the pixels on the tile's middle row that are not its ground.
std::pair<int, int> inkColumns(const QImage& image, QColor ground) {
    int left = image.width(), right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (near(image.pixelColor(x, image.height() / 2), ground, 6)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return {left, right};
}

TEST_F(IconTile, TheIconStandsCentredOnTheRoundedSoftGround) {
    int smallerWidth = 0;
    for (const double size : {14.0, 16.0}) {
        SCOPED_TRACE(size);
        AIconTile tile("stop", size);
        EXPECT_EQ(tile.size(), QSize(30, 30));
        const QImage image = paintedOver(tile, backdrop());
        EXPECT_TRUE(near(image.pixelColor(0, 0), backdrop()));  // outside the corner of radius 10
        EXPECT_TRUE(near(image.pixelColor(15, 2), ground(tile)));
        EXPECT_TRUE(near(image.pixelColor(2, 15), ground(tile)));
        // The stop square's sides, 6 to 18 of the icon's 24, stroked in the muted ink.
        const auto [left, right] = inkColumns(image, ground(tile));
        ASSERT_LT(left, right);
        EXPECT_NEAR(left + right, 29, 1);
        EXPECT_TRUE(near(image.pixelColor((left + right) / 2, 15), ground(tile)));  // stroked, not filled
        if (smallerWidth) {
            EXPECT_GT(right - left, smallerWidth);
        }
        smallerWidth = right - left;
    }
}

TEST_F(IconTile, ANewIconOrAppearanceIsDrawnAgain) {
    AIconTile tile("stop", 16);
    const QImage first = paintedOver(tile, backdrop());
    tile.setIcon("close");
    EXPECT_EQ(tile.icon(), "close");
    EXPECT_NE(paintedOver(tile, backdrop()), first);

    const QColor before = ground(tile);
    ThemeHub::shared().setAppearance(Appearance::dark);
    ASSERT_FALSE(near(ground(tile), before));
    EXPECT_TRUE(near(paintedOver(tile, backdrop()).pixelColor(15, 2), ground(tile)));
}

// Every tile of one icon, size and colours copies one drawing: a list's rows, given hits of other kinds at each
// keystroke, draw no tile anew, and a tile looks the same whichever drew it.
TEST_F(IconTile, TilesOfOneIconAndColoursShareOneDrawing) {
    AIconTile first("stop", 16);
    AIconTile other("close", 16);
    const QImage stop = paintedOver(first, backdrop());
    const QImage close = paintedOver(other, backdrop());
    const int drawings = AIconTile::drawingsForTesting();
    AIconTile second("stop", 16);
    EXPECT_EQ(paintedOver(second, backdrop()), stop);
    first.setIcon("close");
    EXPECT_EQ(paintedOver(first, backdrop()), close);
    first.setIcon("stop");
    EXPECT_EQ(paintedOver(first, backdrop()), stop);
    EXPECT_EQ(AIconTile::drawingsForTesting(), drawings);
    // Another size is another drawing, not a copy of this one.
    AIconTile larger("stop", 20);
    EXPECT_NE(paintedOver(larger, backdrop()), stop);
}

}  // namespace
}  // namespace tolvex
