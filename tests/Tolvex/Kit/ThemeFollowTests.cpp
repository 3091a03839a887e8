/*
 * Checks that kit widgets settle their colours when they paint, not when they are built: each test
 * keeps the same widgets, changes the skin, the appearance or the foreground, and samples pixels
 * of a fresh grab. The expected colours are literals, so a changed palette must be matched here.
 */
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::grabbed;
using test::near;

class ThemeFollow : public test::KitFixture {};

QColor centre(QWidget& widget) { return grabbed(widget).pixelColor(widget.width() / 2, widget.height() / 2); }

TEST_F(ThemeFollow, APaintedWidgetShowsASkinChangeAndADarkOverrideOnItsNextGrab) {
    RoundedGround ground(SkinColors::current().accent, std::nullopt, 0, 1);
    ground.resize(40, 20);
    EXPECT_TRUE(near(centre(ground), QColor(0x08, 0x73, 0x55)));

    // The accent was read before this switch, yet the same ground must show the new skin's colour,
    // so the value it holds has to resolve later.
    Skins::setCurrent(Skin::indigo);
    SkinWindows::restyleAll();
    EXPECT_TRUE(near(centre(ground), QColor(0x5B, 0x4F, 0xD9)));

    ThemeHub::shared().setAppearance(Appearance::dark);
    EXPECT_TRUE(near(centre(ground), QColor(0x8B, 0x80, 0xFF)));
}

TEST_F(ThemeFollow, AChildOfADarkSubtreePaintsDarkItsSiblingLight) {
    QWidget window;
    auto* darkPart = new QWidget(&window);
    auto* inDark = new RoundedGround(A::bg, std::nullopt, 0, 1, darkPart);
    auto* sibling = new RoundedGround(A::bg, std::nullopt, 0, 1, &window);
    darkPart->setGeometry(0, 0, 20, 20);
    inDark->setGeometry(0, 0, 20, 20);
    sibling->setGeometry(20, 0, 20, 20);
    window.resize(40, 20);

    kit::forceAppearance(darkPart, Appearance::dark);
    const auto image = grabbed(window);
    // x 10 falls in darkPart (0 to 19) and x 30 in the sibling (20 to 39); both use A::bg, so only
    // the forced appearance separates them.
    EXPECT_TRUE(near(image.pixelColor(10, 10), QColor(0x12, 0x11, 0x19)));
    EXPECT_TRUE(near(image.pixelColor(30, 10), QColor(0xEE, 0xEC, 0xF5)));

    kit::forceAppearance(darkPart, std::nullopt);
    EXPECT_TRUE(near(grabbed(window).pixelColor(10, 10), QColor(0xEE, 0xEC, 0xF5)));
}

TEST_F(ThemeFollow, KitTextTakesTheForegroundOfTheWidgetsAroundIt) {
    QWidget button;
    button.resize(60, 30);
    auto* text = new KitLabel("██████", &button);
    text->setGeometry(button.rect());
    // Samples halfway along the label's size hint, not the button's 60, and at half its height of
    // 30.
    const auto inked = [&] {
        const auto image = test::painted(button);
        return image.pixelColor(text->sizeHint().width() / 2, 15);
    };
    EXPECT_TRUE(near(inked(), QColor(0x14, 0x13, 0x1A), 8));
    kit::setForeground(&button, A::danger);
    EXPECT_TRUE(near(inked(), QColor(0xD9, 0x2D, 0x3F), 8));
}

}  // namespace
}  // namespace tolvex
