#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Kit/Style/A.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SoftShadowTile.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/qt/ImageDrawings.hpp"

namespace tolvex {
namespace {

using test::near;
using test::painted;

class Shapes : public test::KitFixture {};

const auto fill = DynColor::srgb(0x0000FF);
const auto border = DynColor::srgb(0xFF0000);

TEST(ShapeGeometry, TheBorderLiesInsideTheShape) {
    struct Case {
        QRectF rect;
        double radius, width;
        QRectF line;
        double lineRadius;
    };
    const Case cases[] = {
        {{0, 0, 40, 20}, 100, 1, {0.5, 0.5, 39, 19}, 9.5},  // a capsule: the radius clamps to 10
        {{0, 0, 40, 20}, 6, 2, {1, 1, 38, 18}, 5},
        {{0, 0, 40, 20}, 0.4, 4, {2, 2, 36, 16}, 0},  // below half the width: square inner corners
        {{0, 0, 20, 40}, 100, 1, {0.5, 0.5, 19, 39}, 9.5},
    };
    for (const auto& entry : cases) {
        const auto line = kit::borderLine(entry.rect, entry.radius, entry.width);
        EXPECT_EQ(line.rect, entry.line);
        EXPECT_DOUBLE_EQ(line.radius, entry.lineRadius);
    }
    EXPECT_DOUBLE_EQ(kit::clampedRadius({0, 0, 40, 20}, 100), 10);
    EXPECT_DOUBLE_EQ(kit::clampedRadius({0, 0, 40, 20}, -3), 0);
}

TEST_F(Shapes, ARoundedGroundWithAHugeRadiusIsACapsule) {
    RoundedGround ground(fill, border, 100, 1);
    ground.resize(40, 20);
    const auto image = painted(ground);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // outside the corner
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(39, 19).alpha(), 0);
    EXPECT_TRUE(near(image.pixelColor(20, 10), QColor(0, 0, 255)));     // the centre is filled
    EXPECT_TRUE(near(image.pixelColor(20, 0), QColor(255, 0, 0), 10));  // the border along the top edge
    EXPECT_TRUE(near(image.pixelColor(20, 1), QColor(0, 0, 255), 10));
    // At the middle of the round end the curve leaves a trace of the fill in the pixel.
    EXPECT_TRUE(near(image.pixelColor(0, 10), QColor(255, 0, 0), 32));
}

TEST_F(Shapes, ABorderWiderThanTwiceTheRadiusHasSquareInnerCorners) {
    RoundedGround ground(fill, border, 0.4, 4);
    ground.resize(40, 20);
    const auto image = painted(ground);
    EXPECT_TRUE(near(image.pixelColor(3, 3), QColor(255, 0, 0), 10));  // the inner corner of the stroke
    EXPECT_TRUE(near(image.pixelColor(4, 4), QColor(0, 0, 255), 10));
}

TEST_F(Shapes, WithoutABorderOnlyTheFillShowsAndClicksPassThrough) {
    RoundedGround ground(fill, std::nullopt, 6, 1);
    ground.resize(40, 20);
    EXPECT_TRUE(near(painted(ground).pixelColor(20, 0), QColor(0, 0, 255)));
    EXPECT_TRUE(ground.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(Shapes, BorderedAndPillLieUnderTheViewsOwnPainting) {
    KitLabel bordered("██");
    bordered.resize(80, 30);
    kit::bordered(&bordered, fill, 8, border);
    auto image = painted(bordered);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(near(image.pixelColor(40, 0), QColor(255, 0, 0), 10));
    EXPECT_TRUE(near(image.pixelColor(70, 15), QColor(0, 0, 255)));
    EXPECT_TRUE(near(image.pixelColor(bordered.sizeHint().width() / 2, 15), QColor(0x14, 0x13, 0x1A), 8));

    KitLabel pill;
    pill.resize(80, 20);
    kit::pill(&pill, fill, border);
    image = painted(pill);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);  // the radius follows the height: 10
    EXPECT_TRUE(near(image.pixelColor(0, 10), QColor(255, 0, 0), 32));
    EXPECT_TRUE(near(image.pixelColor(40, 10), QColor(0, 0, 255)));
}

TEST_F(Shapes, ASoftShadowIsFullUnderTheShapeAndFadesOutward) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        kit::paintSoftShadow(painter, QRectF(30, 30, 40, 40), 6, QColor(0, 0, 0, 128), 12, QPointF(0, 4));
    }
    const auto alpha = [&](int x, int y) { return image.pixelColor(x, y).alpha(); };
    EXPECT_NEAR(alpha(50, 54), 128, 3);
    EXPECT_GT(alpha(50, 76), alpha(50, 82));
    EXPECT_GT(alpha(50, 82), 0);
    EXPECT_EQ(alpha(50, 88), 0);
    EXPECT_EQ(alpha(5, 5), 0);
}

// A shadow drawn from its small rendering looks as the one painted layer by layer, a few levels aside, for shapes
// long, tall and too small for its corners, and reaches no further.
TEST_F(Shapes, AShadowTileDrawsTheSoftShadowOfAnySize) {
    const QColor colour(0, 0, 0, 140);
    kit::SoftShadowTile tile(18, colour, 40, QPoint(0, 30));
    for (const QRect shape : {QRect(60, 50, 260, 120), QRect(60, 50, 39, 300), QRect(70, 60, 30, 30)}) {
        SCOPED_TRACE(shape.width());
        QImage layered(400, 500, QImage::Format_ARGB32_Premultiplied);
        layered.fill(QColor(120, 130, 140));
        QImage tiled = layered;
        {
            QPainter painter(&layered);
            kit::paintSoftShadow(painter, QRectF(shape), 18, colour, 40, QPointF(0, 30));
        }
        {
            QPainter painter(&tiled);
            tile.paint(painter, shape, tiled.rect());
        }
        int worst = 0;
        for (int y = 0; y < layered.height(); ++y) {
            for (int x = 0; x < layered.width(); ++x) {
                const QColor a = layered.pixelColor(x, y);
                const QColor b = tiled.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        }
        EXPECT_LE(worst, 4);
        // Darker under the shape than beside it, and untouched beyond the blur.
        EXPECT_LT(tiled.pixelColor(shape.center().x(), shape.bottom() + 20).red(), 120);
        EXPECT_EQ(tiled.pixelColor(shape.center().x(), shape.bottom() + 30 + 42), QColor(120, 130, 140));
    }
}

// A repaint of a part, such as the band a panel's new height uncovers or the rows inside it, paints that part as the
// whole shadow would be there: no piece that reaches into it is left out.
TEST_F(Shapes, AShadowTilePaintsAPartAsTheWholeThere) {
    const QColor colour(0, 0, 0, 140);
    kit::SoftShadowTile tile(18, colour, 40, QPoint(0, 30));
    const QRect shape(60, 50, 260, 300);
    QImage whole(400, 500, QImage::Format_ARGB32_Premultiplied);
    whole.fill(QColor(120, 130, 140));
    {
        QPainter painter(&whole);
        tile.paint(painter, shape, whole.rect());
    }
    const QRect parts[] = {{60, 370, 260, 20}, {150, 150, 40, 40}, {10, 10, 70, 70}, {300, 300, 80, 150}};
    for (const QRect& part : parts) {
        SCOPED_TRACE(part.y());
        QImage painted(whole.size(), whole.format());
        painted.fill(QColor(120, 130, 140));
        {
            QPainter painter(&painted);
            painter.setClipRect(part);
            tile.paint(painter, shape, part);
        }
        int differing = 0;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x) differing += painted.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// The tile paints a large shadow from its corners and its edges' lines as they are, each line repeated along its
// edge: nothing is stretched, which would cost a scaled drawing of each edge's whole length at every paint.
TEST_F(Shapes, AShadowTileStretchesNoImage) {
    kit::SoftShadowTile tile(18, QColor(0, 0, 0, 140), 40, QPoint(0, 30));
    test::ImageDrawings drawings(QSize(800, 600));
    QPainter painter(&drawings);
    tile.paint(painter, QRect(60, 50, 640, 420), QRect(0, 0, 800, 600));
    painter.end();
    EXPECT_GE(drawings.drawn(), 8);
    EXPECT_EQ(drawings.stretched(), 0);
}

}  // namespace
}  // namespace tolvex
