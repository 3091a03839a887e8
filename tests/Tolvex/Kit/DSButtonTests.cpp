/*
 * Checks the size, shape, colours and pointer behaviour of the buttons, icon buttons and links.
 * Most tests choose a skin, size the widget from its hint, bring it into a state with hover() or
 * setDown(), and compare chosen pixels of the painted image with the skin's fields. The points are
 * chosen to hit bare fill, the border or the text, so they depend on the paddings and heights in
 * use. The last test works on resolved colours alone and measures the contrast of destructive
 * labels.
 */
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "App/SkinContrast.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSIconButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::field;
using test::near;
using test::painted;
using F = SkinField;

class DSButtons : public test::KitFixture {};

// `top` laid over `bottom`, as the painter composes them.
QColor laidOver(const QColor& top, const QColor& bottom) {
    // The usual source-over rule for colours that are not premultiplied: the channels are weighted
    // by alpha and divided by the total. A top of alpha 0.5 on an opaque bottom gives a = 1 and an
    // even mix.
    const double a = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
    // Two clear colours have a total alpha of 0, and the division below would have no meaning.
    if (a == 0) return QColor(0, 0, 0, 0);
    const auto channel = [&](double t, double b) {
        return (t * top.alphaF() + b * bottom.alphaF() * (1 - top.alphaF())) / a;
    };
    return QColor::fromRgbF(channel(top.redF(), bottom.redF()), channel(top.greenF(), bottom.greenF()),
                            channel(top.blueF(), bottom.blueF()), a);
}

// Moves the pointer onto the shown widget, so that it gets its enter event.
void hover(QWidget& widget) {
    // The widget must have its size before this call, since the second move aims at its centre.
    // The pointer stays there afterwards, so later state changes happen under it.
    widget.setAttribute(Qt::WA_Hover);
    widget.show();
    QTest::mouseMove(&widget, QPoint(1, 1));
    QTest::mouseMove(&widget, QPoint(widget.width() / 2, widget.height() / 2));
}

// Goes 40 beyond the bottom right corner, outside the widget, so that a following check of the
// pressed look is not mixed with hover.
void unhover(QWidget& widget) { QTest::mouseMove(&widget, QPoint(widget.width() + 40, widget.height() + 40)); }

// Takes the strongest pixel because the edges of a glyph are partly transparent anyway; inside a
// solid glyph the alpha is that of the whole drawing. An empty image gives 0.
int maxAlpha(const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) most = std::max(most, image.pixelColor(x, y).alpha());
    }
    return most;
}

// The width is the label plus the padding on both sides, so plus 20 for sm and plus 24 for md. The
// label is measured apart with the same font, symbol and spacing, and the result must hold in each
// skin.
TEST_F(DSButtons, SizeFollowsTheSizeTableAndTheLabel) {
    struct Case {
        DSSize size;
        int height, padding;
        double font, spacing;
    };
    for (const auto& entry : {Case{DSSize::sm, 28, 10, 12, 6}, Case{DSSize::md, 32, 12, 13, 8}}) {
        for (const auto skin : Skins::allCases) {
            Skins::setCurrent(skin);
            DSButton button({DSVariant::primary, entry.size, false}, "Сохранить 保存 ✓", "checkmark");
            const auto label = DSLabelStyle{entry.spacing}.size(kit::font(entry.font, kit::FontWeight::medium),
                                                                "checkmark", "Сохранить 保存 ✓");
            EXPECT_EQ(button.sizeHint(), QSize(int(label.width()) + 2 * entry.padding, entry.height));
            EXPECT_EQ(button.font().pixelSize(), int(entry.font));
        }
    }
}

TEST_F(DSButtons, CornersAreACapsuleInAuroraAndIndigoAndSixInGraphite) {
    for (const auto skin : Skins::allCases) {
        Skins::setCurrent(skin);
        DSButton button({DSVariant::soft, DSSize::sm, false}, "Go");
        button.resize(button.sizeHint());
        const auto image = painted(button);
        ASSERT_EQ(image.height(), 28);
        // Just outside a round end of radius 14, and inside the corner of radius 6.
        const auto corner = image.pixelColor(3, 3);
        // The centre of pixel (3, 3) is at 3.5. From the centre of a round end at (14, 14) that is
        // 10.5 * √2 ≈ 14.8, beyond the radius of 14; from (6, 6) it is 2.5 * √2 ≈ 3.5, well within
        // 6.
        if (skin == Skin::graphite) {
            EXPECT_TRUE(near(corner, field(F::accentSoft))) << rawValue(skin);
        } else {
            EXPECT_EQ(corner.alpha(), 0) << rawValue(skin);
        }
        // Half way down the button, x = 5 is inside either shape and still within the padding of
        // 10, so it shows fill and no text.
        EXPECT_TRUE(near(image.pixelColor(5, 14), field(F::accentSoft)));
    }
}

TEST_F(DSButtons, FillAndTextFollowTheVariantAndState) {
    enum class State { normal, hovered, pressed };
    struct Case {
        DSVariant variant;
        State state;
        SkinField fill;  // accentSoft stands for clear here: no variant of these has it
        SkinField text;
    };
    // A ghost or danger button that is pressed without the pointer over it keeps its normal look,
    // while secondary takes the sunken fill for both hover and press.
    const Case cases[] = {
        {DSVariant::secondary, State::normal, F::surface, F::fg},
        {DSVariant::secondary, State::hovered, F::sunken, F::fg},
        {DSVariant::secondary, State::pressed, F::sunken, F::fg},
        {DSVariant::ghost, State::normal, F::accentSoft, F::muted},
        {DSVariant::ghost, State::hovered, F::sunken, F::fg},
        {DSVariant::ghost, State::pressed, F::accentSoft, F::muted},
        {DSVariant::danger, State::pressed, F::accentSoft, F::muted},
    };
    for (const auto skin : {Skin::aurora, Skin::indigo}) {
        Skins::setCurrent(skin);
        for (const auto& entry : cases) {
            // Full block characters make the text a solid area, so a pixel in the middle shows the
            // text colour and not a gap between strokes.
            DSButton button({entry.variant, DSSize::md, false}, "██");
            button.resize(button.sizeHint());
            if (entry.state == State::hovered) hover(button);
            if (entry.state == State::pressed) button.setDown(true);
            const auto image = painted(button);
            const QColor fill = entry.fill == F::accentSoft ? QColor(0, 0, 0, 0) : field(entry.fill);
            const auto where = testing::Message()
                               << rawValue(skin) << " variant " << int(entry.variant) << " state " << int(entry.state);
            EXPECT_TRUE(near(image.pixelColor(6, 16), fill)) << where;
            // The text is expected as laid over the fill, so the check also holds where one of
            // them is translucent.
            EXPECT_TRUE(near(image.pixelColor(button.width() / 2, 16), laidOver(field(entry.text), fill), 3)) << where;
        }
    }
}

TEST_F(DSButtons, OnlySecondaryHasALineBorderAndItKeepsItInEveryState) {
    Skins::setCurrent(Skin::indigo);
    DSButton secondary({DSVariant::secondary, DSSize::md, false}, "Ok");
    secondary.resize(secondary.sizeHint());
    // At half the width the top edge is straight, away from the round ends, so row 0 there is the
    // border itself.
    const int middle = secondary.width() / 2;
    EXPECT_TRUE(near(painted(secondary).pixelColor(middle, 0), field(F::line), 6));
    hover(secondary);
    EXPECT_TRUE(near(painted(secondary).pixelColor(middle, 0), field(F::line), 6));
    // The pointer leaves first, so that the pressed state is looked at by itself.
    unhover(secondary);
    secondary.setDown(true);
    EXPECT_TRUE(near(painted(secondary).pixelColor(middle, 0), field(F::line), 6));

    DSButton soft({DSVariant::soft, DSSize::md, false}, "Ok");
    soft.resize(soft.sizeHint());
    // A soft button with the same label and size shows its own fill in the top row, so no border
    // is drawn over it. The column is the one measured on the secondary button.
    EXPECT_TRUE(near(painted(soft).pixelColor(middle, 0), field(F::accentSoft)));
}

TEST_F(DSButtons, PrimaryBrightensUnderThePointerAndDarkensWhilePressed) {
    Skins::setCurrent(Skin::indigo);
    // Adds the same amount to each channel and clamps to 0..1. For the accent 0x5B4FD9 a step of
    // 0.06 is about 15 of 255, so red goes from 91 to 106; the step of -0.05 takes it to 78.
    const auto stepped = [](QColor colour, double step) {
        const auto c = [step](double v) { return std::clamp(v + step, 0.0, 1.0); };
        return QColor::fromRgbF(c(colour.redF()), c(colour.greenF()), c(colour.blueF()));
    };
    DSButton button({DSVariant::primary, DSSize::md, false}, "Send");
    button.resize(button.sizeHint());
    const QPoint inside(6, 16);
    EXPECT_TRUE(near(painted(button).pixelColor(inside), field(F::accent)));
    hover(button);
    ASSERT_TRUE(button.hovered());
    EXPECT_TRUE(near(painted(button).pixelColor(inside), stepped(field(F::accent), 0.06)));
    // The pointer is still over the button, so this shows that the pressed look replaces the hover
    // look and does not add to it. After the release the brighter fill is back without another
    // move.
    button.setDown(true);
    EXPECT_TRUE(near(painted(button).pixelColor(inside), stepped(field(F::accent), -0.05)));
    button.setDown(false);
    EXPECT_TRUE(near(painted(button).pixelColor(inside), stepped(field(F::accent), 0.06)));
}

TEST_F(DSButtons, ADisabledButtonKeepsItsNormalLookUnderThePointerAtFourTenths) {
    Skins::setCurrent(Skin::indigo);
    DSButton button({DSVariant::secondary, DSSize::md, false}, "Ok");
    button.resize(button.sizeHint());
    button.setEnabled(false);
    hover(button);
    EXPECT_FALSE(button.hovered());
    auto expected = field(F::surface);
    // This replaces the alpha of the surface colour, which equals a fade to 0.4 only because that
    // colour is opaque in this skin.
    expected.setAlphaF(0.4f);
    EXPECT_TRUE(near(painted(button).pixelColor(6, 16), expected));

    // Disabled under the pointer, a hovered button drops its hover look; enabled again there, it takes it back.
    button.setEnabled(true);
    hover(button);
    ASSERT_TRUE(button.hovered());
    button.setEnabled(false);
    EXPECT_FALSE(button.hovered());
    EXPECT_TRUE(near(painted(button).pixelColor(6, 16), expected));
    button.setEnabled(true);
    EXPECT_TRUE(button.hovered());
}

TEST_F(DSButtons, AFullWidthButtonTakesTheWidthItIsOffered) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout belongs to the row and hands its widgets over to it, so both buttons are deleted
    // along with the row.
    auto* wide = new DSButton({DSVariant::primary, DSSize::sm, true}, "Wide");
    auto* narrow = new DSButton({DSVariant::ghost, DSSize::sm, false}, "Narrow");
    layout->addWidget(wide);
    layout->addWidget(narrow);
    row.resize(500, 40);
    row.show();
    EXPECT_EQ(narrow->width(), narrow->sizeHint().width());
    // The margins are 0, so the wide button gets all that the narrow one and the spacing leave of
    // the 500.
    EXPECT_EQ(wide->width(), 500 - narrow->width() - layout->spacing());
}

TEST_F(DSButtons, IconButtonsShowTheirSymbolBySideAndStayActiveWhateverThePointerDoes) {
    EXPECT_EQ(DSIconButton({28, false}, "plus").symbolSize(), 13);
    EXPECT_EQ(DSIconButton({30, false}, "plus").symbolSize(), 14);
    EXPECT_EQ(DSIconButton({30, false}, "plus").sizeHint(), QSize(30, 30));

    Skins::setCurrent(Skin::indigo);
    // On the middle line, 5 from the left, the point is inside the circle but outside the centred
    // symbol, which is 14 wide and starts at about 8.
    const QPoint ground(5, 15);
    DSIconButton active({30, true}, "pin");
    active.resize(30, 30);
    EXPECT_TRUE(near(painted(active).pixelColor(ground), field(F::accentSoft)));
    // An active button is both hovered and pressed here and must keep the accent fill, where a
    // plain one turns to the sunken fill.
    hover(active);
    active.setDown(true);
    EXPECT_TRUE(near(painted(active).pixelColor(ground), field(F::accentSoft)));

    DSIconButton plain({30, false}, "pin");
    plain.resize(30, 30);
    EXPECT_EQ(painted(plain).pixelColor(ground).alpha(), 0);
    plain.setDown(true);
    EXPECT_TRUE(near(painted(plain).pixelColor(ground), field(F::sunken)));
    plain.setDown(false);
    hover(plain);
    EXPECT_TRUE(near(painted(plain).pixelColor(ground), field(F::sunken)));
    // A circle in indigo, a rounded square in graphite.
    EXPECT_EQ(painted(plain).pixelColor(2, 2).alpha(), 0);
    Skins::setCurrent(Skin::graphite);
    EXPECT_TRUE(near(painted(plain).pixelColor(2, 2), field(F::sunken)));
}

TEST_F(DSButtons, ALinkFadesUnderThePointerEvenWhenDisabledAndMoreWhilePressed) {
    // The link in an enabled window: the pointer's enter reaches a disabled child.
    QWidget window;
    // A solid block in opaque red gives a full alpha of 255 at rest, so the strongest alpha in the
    // image directly shows the fade: 204 is 0.8 of it and 153 is 0.6.
    auto* link = new DSLink({DynColor::srgb(0xFF0000)}, "█", {}, &window);
    link->resize(link->sizeHint());
    window.resize(100, 60);
    EXPECT_EQ(maxAlpha(painted(*link)), 255);
    link->setEnabled(false);
    window.show();
    // The pointer first goes to a place in the window and then onto the link, which gives the
    // disabled link its enter.
    QTest::mouseMove(&window, QPoint(90, 50));
    QTest::mouseMove(link, QPoint(link->width() / 2, link->height() / 2));
    EXPECT_TRUE(link->hovered());
    EXPECT_NEAR(maxAlpha(painted(*link)), 204, 2);
    link->setEnabled(true);
    // The pointer is still on the link, so the pressed fade takes the place of the hover fade.
    // Multiplied together, 0.8 and 0.6 would give about 122 instead.
    link->setDown(true);
    EXPECT_NEAR(maxAlpha(painted(*link)), 153, 2);
}

// Drops the alpha, so a colour must be laid over an opaque ground before it comes here.
Rgb rgb(const QColor& colour) { return {colour.redF(), colour.greenF(), colour.blueF()}; }

// A destructive button's label reads at the WCAG AA ratio on its fill, in every skin and both appearances; a
// translucent fill counts as laid over the window's ground.
TEST_F(DSButtons, DestructiveLabelsReachFourAndAHalfToOneOnTheirFill) {
    struct Case {
        const char* what;
        DynColor label, fill;
    };
    const auto destructive = DSButton::look(DSVariant::destructive);
    const Case cases[] = {{"DS destructive", destructive.text, destructive.fill},
                          {"A danger", AButton::labelColour(AButtonStyle::Kind::danger),
                           AButton::fillColour(AButtonStyle::Kind::danger)}};
    for (const auto skin : Skins::allCases) {
        for (const auto appearance : {Appearance::light, Appearance::dark}) {
            const QColor ground = resolve(DynColor(A::bg), appearance, skin);
            for (const auto& entry : cases) {
                // The order counts: the fill goes on the window's ground first, and the label then
                // goes on that result. Both colours are then what the eye sees, and rgb() loses
                // nothing by leaving out their alpha.
                const QColor fill = test::over(resolve(entry.fill, appearance, skin), ground);
                const QColor label = test::over(resolve(entry.label, appearance, skin), fill);
                EXPECT_GE(SkinContrast::ratio(rgb(label), rgb(fill)), 4.5)
                    << entry.what << " " << rawValue(skin) << (appearance == Appearance::dark ? " dark" : " light");
            }
        }
    }
}

}  // namespace
}  // namespace tolvex
