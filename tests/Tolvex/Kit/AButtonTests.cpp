/*
 * Checks the clickable controls and key caps of the kit by building them, measuring their size
 * hints and comparing painted pixels with colours blended by hand. Expected widths are recomputed
 * from font metrics, so they hold whatever the fonts measure, while heights, paddings and gaps are
 * fixed numbers. Sample pixels sit in the padding, away from text and icons, so a colour check
 * sees the fill alone. Other tests send real mouse clicks at chosen points to find the edge of the
 * clickable shape, or ask the accessibility interface what a screen reader would hear.
 */
#include <QAccessible>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::light;
using test::near;
using test::over;
using test::painted;
using test::paintedOver;
using ButtonKind = AButtonStyle::Kind;
using Size = AButtonStyle::Size;

class AButtons : public test::KitFixture {};

// Scales the alpha the colour already has instead of replacing it, so a translucent fill dims in
// proportion: alpha 0.5 at opacity 0.4 becomes 0.2.
QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

TEST_F(AButtons, HeightPaddingAndFontFollowKindAndSize) {
    struct Case {
        ButtonKind kind;
        Size size;
        int height, padding, font;
        bool semibold;
    };
    // The numbers are height, padding on one side, then font size. Secondary, danger and sel share
    // one set of metrics; primary is 2 taller at each size, with wider padding, a larger font and
    // semibold text.
    const Case cases[] = {
        {ButtonKind::primary, Size::s, 30, 14, 13, true},    {ButtonKind::primary, Size::m, 36, 18, 14, true},
        {ButtonKind::primary, Size::l, 44, 24, 16, true},    {ButtonKind::secondary, Size::s, 28, 12, 12, false},
        {ButtonKind::secondary, Size::m, 34, 16, 13, false}, {ButtonKind::secondary, Size::l, 42, 20, 14, false},
        {ButtonKind::danger, Size::s, 28, 12, 12, false},    {ButtonKind::danger, Size::m, 34, 16, 13, false},
        {ButtonKind::danger, Size::l, 42, 20, 14, false},    {ButtonKind::sel, Size::s, 28, 12, 12, false},
        {ButtonKind::sel, Size::m, 34, 16, 13, false},       {ButtonKind::sel, Size::l, 42, 20, 14, false},
    };
    for (const auto& entry : cases) {
        const std::string title = "Сохранить 保存 🙂";
        AButton button(title, {entry.kind, entry.size, false});
        const auto font = kit::font(entry.font, entry.semibold ? kit::FontWeight::semibold : kit::FontWeight::medium);
        // Advances are fractional, so the expected width is rounded up once the padding is added:
        // a text of 100.3 in a primary button of size m gives 100.3 + 36, hence 137. Measuring
        // with a different weight from the one the button uses would break the match.
        const double text = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(title));
        const auto hint = button.sizeHint();
        EXPECT_EQ(hint.height(), entry.height) << int(entry.kind) << int(entry.size);
        EXPECT_EQ(hint.width(), int(std::ceil(text + 2 * entry.padding))) << int(entry.kind) << int(entry.size);
    }
}

TEST_F(AButtons, KindsTakeTheirLabelAndFillColours) {
    struct Case {
        ButtonKind kind;
        DynColor label, fill;
    };
    const Case cases[] = {{ButtonKind::primary, A::onAccent, A::accent},
                          {ButtonKind::secondary, A::fg, A::soft2},
                          {ButtonKind::danger, A::dangerText, A::soft2},
                          {ButtonKind::sel, A::accent, A::sel}};
    for (const auto& entry : cases) {
        EXPECT_EQ(AButton::labelColour(entry.kind), entry.label);
        EXPECT_EQ(AButton::fillColour(entry.kind), entry.fill);
        AButton button("Go", {entry.kind, Size::m, false});
        // Size m has a padding of 16, or 18 for primary, so a sample at x = 12 falls short of the
        // label for each kind. Row 17 is the middle of the 34 pixels set here.
        button.resize(120, 34);
        // In the padding, left of the label: the fill alone.
        EXPECT_TRUE(near(paintedOver(button, Qt::white).pixelColor(12, 17), over(light(entry.fill), Qt::white)))
            << int(entry.kind);
    }
}

TEST_F(AButtons, AClickCountsOnTheCapsuleAndNotJustOutsideItsCorner) {
    AButton button("Save", {ButtonKind::primary, Size::m, false});
    button.resize(120, 36);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // At 120 by 36 the ends are half circles of radius 18, the left one centred on (18, 18). The
    // point (1, 1) is about 24 from that centre, and (118, 34) about 23 from the right one at
    // (102, 18), so both are inside the widget's rectangle but outside its shape. The later click
    // at (6, 18) is only 12 away.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(118, 34));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, 18));  // the rounded end, inside the padding
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(AButtons, DisabledDrawsAtPointFourEvenWhilePressedAndPressedAtPointEightFive) {
    struct Case {
        bool enabled, down;
        double opacity;
    };
    // The fourth case settles the precedence: a button both disabled and down has opacity 0.4,
    // neither 0.85 nor the product 0.34.
    for (const auto& entry :
         {Case{true, false, 1}, Case{true, true, 0.85}, Case{false, false, 0.4}, Case{false, true, 0.4}}) {
        AButton button("Delete", {ButtonKind::primary, Size::m, false});
        button.resize(120, 36);
        button.setEnabled(entry.enabled);
        // setDown sets the pressed look without a mouse and works on a disabled button too, which
        // a real press could not reach.
        button.setDown(entry.down);
        EXPECT_DOUBLE_EQ(button.opacity(), entry.opacity);
        // The button is painted with nothing behind it, so the expected colour keeps its reduced
        // alpha instead of being blended over a ground.
        EXPECT_TRUE(near(painted(button).pixelColor(10, 18), faded(light(A::accent), entry.opacity), 3))
            << entry.enabled << entry.down;
    }
}

TEST_F(AButtons, FullWidthTakesTheContainerAndOtherwiseHugsItsLabel) {
    for (const bool fullWidth : {true, false}) {
        QWidget container;
        auto* row = new QHBoxLayout(&container);
        row->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; adding it to the row makes the container its parent, which
        // deletes it at the end of each pass.
        auto* button = new AButton("Continue", {ButtonKind::primary, Size::l, fullWidth});
        row->addWidget(button);
        // The stretch takes the width left over, so the button can stay at its hint. Full width
        // leaves it out, and with zero margins the button must fill all 400.
        if (!fullWidth) row->addStretch(1);
        container.resize(400, 60);
        // The layout places the button when the container is shown, so the width and height are
        // read only after this. The height must stay 44 although the container offers 60.
        container.show();
        EXPECT_EQ(button->width(), fullWidth ? 400 : button->sizeHint().width());
        EXPECT_EQ(button->height(), 44);
    }
}

TEST_F(AButtons, ALongLabelStaysOnOneLineAtTheFixedHeight) {
    QWidget container;
    auto* row = new QHBoxLayout(&container);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new AButton(std::string(40, 'W') + " и ещё длинный текст", {ButtonKind::secondary, Size::s, false});
    row->addWidget(button);
    // Far narrower than forty Ws. A shown window is not allowed below its layout's minimum, so
    // reaching 150 also proves that the button's minimum width is smaller than its hint.
    container.resize(150, 80);
    container.show();
    EXPECT_EQ(button->width(), 150);
    EXPECT_EQ(button->height(), 28);
    EXPECT_EQ(button->sizeHint().height(), 28);
}

TEST_F(AButtons, ALabelMayBeAnIconATextOrBoth) {
    const auto font = kit::font(13, kit::FontWeight::medium);
    const double text = QFontMetricsF(font).horizontalAdvance("Copy");
    const Size size = Size::m;
    // An icon alone takes its own 14 plus two paddings of 16. No gap is added for the missing
    // text.
    EXPECT_EQ(AButton(CapsuleLabel{"copy", ""}, {ButtonKind::secondary, size, false}).sizeHint().width(), 14 + 32);
    EXPECT_EQ(AButton(CapsuleLabel{"", "Copy"}, {ButtonKind::secondary, size, false}).sizeHint().width(),
              int(std::ceil(text + 32)));
    // Only with both parts present does the gap of 6 between icon and text count.
    EXPECT_EQ(AButton(CapsuleLabel{"copy", "Copy"}, {ButtonKind::secondary, size, false}).sizeHint().width(),
              int(std::ceil(14 + 6 + text + 32)));
}

TEST_F(AButtons, WithoutATitleAButtonIsReadAsAButtonNamedByItsTooltip) {
    AButton button(CapsuleLabel{"copy", "Копировать"}, {ButtonKind::secondary, Size::m, false});
    button.setToolTip("Copy the answer");
    // The button had a title until here, so the name read below must follow the current label and
    // not keep the earlier title.
    button.setLabel({"copy", ""});
    const auto* read = QAccessible::queryAccessibleInterface(&button);
    // Stops the test before the pointer is used if no interface was made.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Button);
    EXPECT_EQ(read->text(QAccessible::Name), "Copy the answer");
}

TEST_F(AButtons, IconButtonLooksByState) {
    struct Case {
        bool ghost, on, pressed;
        DynColor icon;
        std::optional<DynColor> circle;
    };
    // Being on decides first: accent on sel, ghost or not. When off, a ghost has a circle only
    // while pressed, and a plain button has the same soft circle pressed or not. An empty circle
    // means the ground shows through.
    const Case cases[] = {
        {true, true, false, A::accent, A::sel}, {false, true, false, A::accent, A::sel},
        {true, false, false, A::muted, {}},     {true, false, true, A::muted, A::soft},
        {false, false, false, A::fg, A::soft},  {false, false, true, A::fg, A::soft},
    };
    for (const auto& entry : cases) {
        const AIconButtonStyle style{30, entry.ghost, entry.on};
        EXPECT_EQ(AIconButton::iconColour(style), entry.icon);
        EXPECT_EQ(AIconButton::circleFill(style, entry.pressed), entry.circle);
        // No icon has this name, so the circle is the only thing expected in the pixels.
        AIconButton button("nothing-by-this-name", 14, style);
        button.resize(30, 30);
        button.setDown(entry.pressed);
        // The circle has radius 15 around (15, 15), so x = 4 is 11 from the centre: inside the
        // circle and left of the icon's square, which starts at 8.
        const auto pixel = paintedOver(button, Qt::white).pixelColor(4, 15);
        EXPECT_TRUE(near(pixel, entry.circle ? over(light(*entry.circle), Qt::white) : QColor(Qt::white)))
            << entry.ghost << entry.on << entry.pressed;
    }
}

TEST_F(AButtons, IconButtonAnswersOnItsCircleAndDimsWhenDisabled) {
    AIconButton button("copy", 14, {30, false, false});
    button.resize(30, 30);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // The corner point is about 18 from the centre, beyond the radius of 15. The next click, at
    // (15, 3), is 12 away and counts.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(15, 3));
    EXPECT_EQ(clicks.count(), 1);
    button.setEnabled(false);
    // The fill is dimmed first and then laid over white; dimming the blended result would give
    // another colour.
    EXPECT_TRUE(near(paintedOver(button, Qt::white).pixelColor(4, 15), over(faded(light(A::soft), 0.4), Qt::white)));
}

TEST_F(AButtons, ChipSizesAndLooks) {
    struct SizeCase {
        Size size;
        int font, padding, height;
    };
    for (const auto& entry :
         {SizeCase{Size::s, 12, 10, 26}, SizeCase{Size::m, 13, 12, 30}, SizeCase{Size::l, 14, 14, 34}}) {
        const double text = QFontMetricsF(kit::font(entry.font, kit::FontWeight::medium)).horizontalAdvance("Deutsch");
        AChip chip({{}, "Deutsch"}, entry.size, false, false);
        // Width follows the same rule as a button's: for size m, the text plus 24, rounded up.
        EXPECT_EQ(chip.sizeHint(), QSize(int(std::ceil(text + 2 * entry.padding)), entry.height));
    }
    struct LookCase {
        bool selected, ghost;
        QColor fill;
    };
    // Ghost wins over selected here: a selected ghost chip has no fill, so its selection shows in
    // the label only.
    for (const auto& entry : {LookCase{false, false, light(A::soft)}, LookCase{true, false, light(A::sel)},
                              LookCase{true, true, Qt::transparent}, LookCase{false, true, Qt::transparent}}) {
        AChip chip({{}, "中文"}, Size::m, entry.selected, entry.ghost);
        chip.resize(chip.sizeHint());
        EXPECT_TRUE(near(paintedOver(chip, Qt::white).pixelColor(6, 15), over(entry.fill, Qt::white)))
            << entry.selected << entry.ghost;
    }
    // Selection is semibold: the selected chip is wider than the same chip unselected.
    EXPECT_GT(AChip({{}, "Selected chip"}, Size::m, true, true).sizeHint().width(),
              AChip({{}, "Selected chip"}, Size::m, false, true).sizeHint().width());
}

// A chip made one of a row of choices reads as a radio button, checked and selected while it is the chosen one, and
// follows a change of the choice; a plain chip stays a button.
TEST_F(AButtons, AChipMadeAChoiceReadsAsARadioButtonCheckedWhileChosen) {
    AChip chosen({{}, "All"}, Size::m, true, false);
    AChip other({{}, "Sessions"}, Size::m, false, false);
    for (AChip* chip : {&chosen, &other}) chip->readAsChoice();
    // Both interfaces are fetched once and asked again after the choice moves, so their state has
    // to be worked out at each call.
    QAccessibleInterface* chosenRead = QAccessible::queryAccessibleInterface(&chosen);
    QAccessibleInterface* otherRead = QAccessible::queryAccessibleInterface(&other);
    for (QAccessibleInterface* read : {chosenRead, otherRead}) {
        EXPECT_EQ(read->role(), QAccessible::RadioButton);
        EXPECT_TRUE(read->state().checkable);
    }
    EXPECT_TRUE(chosenRead->state().checked);
    EXPECT_TRUE(chosenRead->state().selected);
    EXPECT_FALSE(otherRead->state().checked);
    EXPECT_FALSE(otherRead->state().selected);
    // The chips do not know of each other: whoever owns the row clears the old choice and sets the
    // new one.
    chosen.setSelected(false);
    other.setSelected(true);
    EXPECT_FALSE(chosenRead->state().checked);
    EXPECT_TRUE(otherRead->state().checked);
    AChip plain({{}, "Plain"}, Size::m, false, false);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::Button);
}

TEST_F(AButtons, KeyCapsAreTwentyHighAtLeastTwentyWideThreeApart) {
    // With no keys there is neither the minimum cap width nor a gap, so the control takes no room
    // at all.
    AKeys none({}, false, 12);
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
    AKeys keys({".", ",", "Space"}, false, 12);
    keys.resize(keys.sizeHint());
    const auto caps = keys.caps();
    // Guards the indexing below, which would read past the end if a cap were missing.
    ASSERT_EQ(caps.size(), 3u);
    // A full stop and a comma are narrower than a cap, so the minimum of 20 applies to both; the
    // word Space has to exceed it.
    EXPECT_EQ(caps[0].size(), QSizeF(20, 20));
    EXPECT_EQ(caps[1].size(), QSizeF(20, 20));
    EXPECT_GT(caps[2].width(), 20);
    EXPECT_DOUBLE_EQ(caps[1].left(), caps[0].right() + 3);
    EXPECT_DOUBLE_EQ(caps[2].left(), caps[1].right() + 3);
    EXPECT_EQ(keys.sizeHint().height(), 20);
    EXPECT_TRUE(near(paintedOver(keys, Qt::white).pixelColor(3, 10), over(light(A::keyBg), Qt::white)));
    AKeys onAccent({"K"}, true, 12);
    onAccent.resize(onAccent.sizeHint());
    const QColor accent = light(A::accent);
    // Colours are stacked in painting order: the cap over the accent ground, then the ring over
    // the cap. Blending the ring straight onto the accent would give the wrong expectation for the
    // top row sampled below.
    const QColor cap = over(light(A::keyOnAccent), accent);
    const auto ringed = paintedOver(onAccent, accent);
    EXPECT_TRUE(near(ringed.pixelColor(10, 0), over(light(A::keyOnAccentRing), cap), 3));
    EXPECT_TRUE(near(ringed.pixelColor(3, 10), cap, 3));
}

}  // namespace
}  // namespace tolvex
