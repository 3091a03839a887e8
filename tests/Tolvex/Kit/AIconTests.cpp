/*
 * Checks the icon table as data and then the widget and paint call that draw from it. The table
 * tests parse the path strings and inspect the resulting elements, without painting. The drawing
 * tests sample pixels at places worked out from the 24-unit box the icons are drawn in, scaled to
 * the requested size. Colour comes from the foreground set on a parent and is resolved against the
 * current skin, so a skin change must show in the next painting.
 */
#include <QPainter>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIcons.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SVGPathShape.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::near;
using test::painted;

class Icons : public test::KitFixture {};

// Goes through the same lookup and parser as the table test, so a failure here concerns the
// drawing itself.
QPainterPath iconPath(std::string_view name) { return SVGPathShape::parse(AIcons::path(name)); }

// The subpaths that are dots: a move and one horizontal segment 0.01 long.
int dots(const QPainterPath& path) {
    int count = 0;
    // Stops one short of the end, since each step also looks at the next element.
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        const auto from = path.elementAt(i), to = path.elementAt(i + 1);
        // The segment must end its subpath, by being last or by being followed by a new move.
        // Otherwise a longer stroke that happens to begin with a tiny step would count as a dot.
        const bool ends = i + 2 == path.elementCount() || path.elementAt(i + 2).isMoveTo();
        // A move to (5, 12) and a line to (5.01, 12) counts. The length is compared with a
        // tolerance because adding 0.01 is not exact in floating point, while y is never changed
        // and can be compared exactly.
        if (from.isMoveTo() && to.isLineTo() && ends && std::abs(to.x - from.x - 0.01) < 1e-9 && to.y == from.y)
            ++count;
    }
    return count;
}

TEST(IconTable, EveryIconIsANonEmptyDrawingInsideTheBox) {
    const auto& table = AIcons::paths();
    // Adding or removing an icon means changing this number too.
    EXPECT_EQ(table.size(), 55u);
    std::set<std::string_view> names;
    for (const auto& [name, data] : table) {
        SCOPED_TRACE(std::string(name));
        // insert reports false for a name already seen, which catches duplicates that a lookup by
        // name would hide.
        EXPECT_TRUE(names.insert(name).second);
        const auto path = SVGPathShape::parse(data);
        EXPECT_GT(path.elementCount(), 1);
        // This rectangle includes the curves' control points, so it contains the whole drawing but
        // may be larger than it; a curve whose handles leave the box fails even if its line stays
        // inside.
        const auto bounds = path.controlPointRect();
        EXPECT_TRUE(bounds.left() >= 0 && bounds.top() >= 0 && bounds.right() <= 24 && bounds.bottom() <= 24);
        EXPECT_EQ(AIcons::path(name), data);
    }
    EXPECT_EQ(AIcons::path("nothing"), "");
    EXPECT_EQ(AIcons::path(""), "");
}

TEST(IconTable, TheNamedDrawingsHaveTheirParts) {
    // The close X's second stroke repeats its move as a line: M18 6 6 18.
    const auto close = iconPath("close");
    ASSERT_EQ(close.elementCount(), 4);
    EXPECT_EQ(QPointF(close.elementAt(2)), QPointF(18, 6));
    EXPECT_TRUE(close.elementAt(2).isMoveTo());
    EXPECT_EQ(QPointF(close.elementAt(3)), QPointF(6, 18));
    EXPECT_TRUE(close.elementAt(3).isLineTo());

    // The small microphone is the microphone without its stand, a stroke at the bottom.
    const auto mic = iconPath("mic"), small = iconPath("micSmall");
    // Also keeps the loop below within the microphone's elements and leaves at least one over for
    // the stand.
    ASSERT_GT(mic.elementCount(), small.elementCount());
    for (int i = 0; i < small.elementCount(); ++i) {
        EXPECT_EQ(mic.elementAt(i).type, small.elementAt(i).type);
        EXPECT_EQ(QPointF(mic.elementAt(i)), QPointF(small.elementAt(i)));
    }
    QPainterPath stand;
    for (int i = small.elementCount(); i < mic.elementCount(); ++i) {
        // Only the first remaining element may be a move, so the stand is one unbroken stroke.
        EXPECT_EQ(mic.elementAt(i).isMoveTo(), i == small.elementCount());
        if (i == small.elementCount())
            stand.moveTo(mic.elementAt(i));
        else
            stand.lineTo(mic.elementAt(i));
    }
    // y grows downwards, so the stand's top being at or past the small icon's bottom places it
    // underneath.
    EXPECT_GE(stand.controlPointRect().top(), small.controlPointRect().bottom());

    EXPECT_EQ(dots(iconPath("more")), 3);
    EXPECT_EQ(dots(iconPath("warn")), 1);
    EXPECT_EQ(dots(iconPath("info")), 1);
    EXPECT_EQ(dots(iconPath("stop")), 0);
}

TEST_F(Icons, AnUnknownOrEmptyNameKeepsItsSquareAndPaintsNothing) {
    for (const char* name : {"nothing", ""}) {
        AIcon icon(name, 18, 1.6);
        EXPECT_EQ(icon.sizeHint(), QSize(18, 18));
        icon.resize(icon.sizeHint());
        const auto image = painted(icon);
        // Looks at every pixel, since a stray mark could be anywhere; the size must still be kept
        // so that layouts do not shift.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << name;
    }
}

TEST_F(Icons, StrokesInTheInheritedForegroundAtTheScaledWeight) {
    QWidget parent;
    kit::setForeground(&parent, A::accent);
    // The square runs from 6 to 18 in the box: at size 48 its left side is the line x = 12, weight 2 makes it 4 wide.
    auto* icon = new AIcon("stop", 48, 2, &parent);
    icon->resize(icon->sizeHint());
    EXPECT_EQ(icon->sizeHint(), QSize(48, 48));
    // Resolved anew at each call, so the same helper gives the new colour after the skin changes.
    const auto accent = [&] { return kit::resolve(A::accent, icon); };
    auto image = painted(*icon);
    // The stroke covers x = 10 to 14. Columns 11 and 13 lie on either side of its centre line,
    // while 8 and 16 are clear of it.
    EXPECT_TRUE(near(image.pixelColor(11, 24), accent()));
    EXPECT_TRUE(near(image.pixelColor(13, 24), accent()));
    EXPECT_EQ(image.pixelColor(8, 24).alpha(), 0);
    EXPECT_EQ(image.pixelColor(16, 24).alpha(), 0);
    EXPECT_EQ(image.pixelColor(24, 24).alpha(), 0);  // stroked, never filled

    const auto before = accent();
    Skins::setCurrent(Skin::graphite);
    // If both skins had the same accent, the comparison after the repaint would prove nothing.
    ASSERT_NE(accent(), before);
    image = painted(*icon);
    EXPECT_TRUE(near(image.pixelColor(12, 24), accent()));
}

TEST_F(Icons, ThePaintCallDrawsTheSameIconInAnyFrame) {
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The frame is 20 wide, so box units shrink by 20/24: the bar at 9 lands on 10 + 7.5 = 17.5,
    // and a weight of 2 becomes about 1.7 pixels.
    AIcon::paint(painter, QRectF(10, 0, 20, 20), "pause", 2, Qt::red);  // bars at x = 17.5 and 22.5
    painter.end();
    EXPECT_TRUE(near(image.pixelColor(17, 10), Qt::red, 40));
    EXPECT_TRUE(near(image.pixelColor(22, 10), Qt::red, 40));
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0);
    // Column 5 is outside the frame, which starts at x = 10; column 20 is the gap between the
    // bars.
    EXPECT_EQ(image.pixelColor(5, 10).alpha(), 0);
}

}  // namespace
}  // namespace tolvex
