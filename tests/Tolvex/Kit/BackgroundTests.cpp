/*
 * Paints the window backgrounds into images and compares single pixels with the plain ground
 * colour of the skin. In the aurora skin, points are picked inside, near and beyond the edge of a
 * coloured glow, in light and in dark. The other tests switch the skin and expect a flat colour
 * with no tolerance.
 */
#include <gtest/gtest.h>

#include "Kit/A/ABackground.hpp"
#include "Kit/Style/SkinBackdrop.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::grabbed;
using test::near;

class Backgrounds : public test::KitFixture {};

// A point at `fraction` of the way from the top-leading corner to the edge of the indigo glow's ellipse
// (radii 540 × 360), along its diagonal.
QPoint alongIndigoGlow(double fraction) {
    // Each axis gets fraction / √2 of its radius, so the squares add up to fraction² and 1 lies
    // exactly on the ellipse. For 0.5 this gives (190, 127), and for 1.05 it gives (400, 267),
    // still outside after the cut to whole pixels.
    return QPoint(static_cast<int>(540 * fraction / std::sqrt(2.0)), static_cast<int>(360 * fraction / std::sqrt(2.0)));
}

TEST_F(Backgrounds, TheIndigoGlowFadesToNothingAtTheEdgeOfItsEllipse) {
    ABackground background;
    background.resize(1200, 800);
    const QColor bg(0xEE, 0xEC, 0xF5);
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        ThemeHub::shared().setAppearance(appearance);
        const auto image = grabbed(background);
        const QColor plain = appearance == Appearance::light ? bg : QColor(0x12, 0x11, 0x19);
        EXPECT_FALSE(near(image.pixelColor(alongIndigoGlow(0.5)), plain));
        // Just inside the edge a trace of the glow may remain, hence the tolerance of 3; just
        // outside, the next line allows none.
        EXPECT_TRUE(near(image.pixelColor(alongIndigoGlow(0.97)), plain, 3));
        EXPECT_TRUE(near(image.pixelColor(alongIndigoGlow(1.05)), plain, 0));
        // The green glow in the opposite corner.
        EXPECT_FALSE(near(image.pixelColor(1199 - 100, 799 - 60), plain));
    }
}

TEST_F(Backgrounds, OutsideAuroraTheBackgroundIsThePlainBg) {
    Skins::setCurrent(Skin::graphite);
    ABackground background;
    background.resize(600, 400);
    const auto image = grabbed(background);
    // The second point, (114, 76), lies well inside the area where aurora paints its indigo glow,
    // so a glow left on in this skin would show there.
    for (const QPoint point : {QPoint(0, 0), alongIndigoGlow(0.3), QPoint(599, 399), QPoint(300, 200)}) {
        EXPECT_TRUE(near(image.pixelColor(point), QColor(0xFA, 0xFA, 0xFA), 0)) << point.x();
    }
}

TEST_F(Backgrounds, WithoutGlassTheBackdropsAreTheSkinsOpaqueBg) {
    // Both widgets are built once, before the skin changes, so the loop also checks that an
    // existing backdrop follows a new skin the next time it is painted.
    SkinBackdrop backdrop;
    VisualEffectBackground effect(kit::metrics::underWindowBackground);
    backdrop.resize(50, 50);
    effect.resize(50, 50);
    for (const auto skin : {Skin::aurora, Skin::indigo}) {
        Skins::setCurrent(skin);
        const QColor bg = skin == Skin::aurora ? QColor(0xEE, 0xEC, 0xF5) : QColor(0xF2, 0xF0, 0xFB);
        EXPECT_TRUE(near(grabbed(backdrop).pixelColor(25, 25), bg, 0)) << rawValue(skin);
        EXPECT_TRUE(near(grabbed(effect).pixelColor(25, 25), bg, 0)) << rawValue(skin);
    }
}

}  // namespace
}  // namespace tolvex
