/*
 * Checks the bare switch and the labelled toggle, which is a switch row, a pill or a box depending
 * on its style and the current skin. Each control is bound to a Held<bool>, clicked or painted,
 * and then judged by the held value, by what a screen reader would hear and by single pixels. The
 * pixel positions count on the control having been resized to its size hint first. The skin is
 * shared state, so a test sets it before it asks for colours or a form that depend on it.
 */
#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Motion.hpp"
#include "Tolvex/Kit/HeldValue.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/qt/ManualAnimationClock.hpp"

namespace tolvex {
namespace {

using test::field;
using test::near;
using test::painted;
using F = SkinField;

class DSSwitches : public test::KitFixture {};

// What a screen reader hears of an on/off control: a check box, checked or not, with no value text of its own.
bool readsChecked(QWidget& widget) {
    // Qt keeps the interface it returns, so it is not deleted here.
    auto* read = QAccessible::queryAccessibleInterface(&widget);
    // These are EXPECTs because a GoogleTest ASSERT can't be used in a function that returns a
    // value.
    EXPECT_EQ(read->role(), QAccessible::CheckBox);
    EXPECT_TRUE(read->state().checkable);
    EXPECT_EQ(read->text(QAccessible::Value), "");
    return read->state().checked;
}

TEST_F(DSSwitches, ATapFlipsTheValueAndTheKnobAndColoursFollow) {
    Skins::setCurrent(Skin::indigo);
    test::Held<bool> held;
    DSSwitch control(held.binding());
    // At 38 × 22, x = 11 falls on a knob resting at the left and x = 29 on one resting at the
    // right. The other spot shows the track, so one pair of samples tells both states apart.
    control.resize(control.sizeHint());
    EXPECT_EQ(control.sizeHint(), QSize(38, 22));
    EXPECT_EQ(control.focusPolicy(), Qt::TabFocus);
    EXPECT_FALSE(readsChecked(control));
    // Off: a white knob at the leading end, the line track showing at the trailing end.
    auto image = painted(control);
    EXPECT_TRUE(near(image.pixelColor(11, 11), QColor(0xFF, 0xFF, 0xFF)));
    EXPECT_TRUE(near(image.pixelColor(29, 11), field(F::line)));

    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(held.value);
    EXPECT_TRUE(readsChecked(control));
    // No time is let pass after the click, so this paint must already show the knob at its new
    // end.
    image = painted(control);
    EXPECT_TRUE(near(image.pixelColor(11, 11), field(F::accent)));
    EXPECT_TRUE(near(image.pixelColor(29, 11), field(F::knobOn)));

    // Outside the capsule, in the square corner, a tap does nothing.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(held.value);
}

TEST_F(DSSwitches, TwoQuickTapsEndWhereTheyStartedTheSecondSpringTakingOver) {
    kit::setAnimationsEnabled(true);
    test::ManualAnimationClock clock;
    test::Held<bool> held;
    DSSwitch control(held.binding());
    control.resize(control.sizeHint());
    control.show();
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(19, 11));
    // The clock moves only when the test says so: 40 cuts the first spring off in mid-flight, and
    // the 600 below lets the second one settle.
    clock.advanceBy(40);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_FALSE(held.value);
    // Two writes prove that both taps landed; a value of false alone would also fit no tap at all.
    EXPECT_EQ(held.writes, 2);
    // Mid-way the knob is off its resting place; once the spring settles it is back at the leading end.
    const auto track = field(F::line);
    clock.advanceBy(600);
    EXPECT_TRUE(near(painted(control).pixelColor(11, 11), QColor(0xFF, 0xFF, 0xFF)));
    EXPECT_TRUE(near(painted(control).pixelColor(29, 11), track));
}

TEST_F(DSSwitches, InARightToLeftLayoutOnIsAtTheLeft) {
    Skins::setCurrent(Skin::indigo);
    test::Held<bool> held{true};
    DSSwitch control(held.binding());
    control.resize(control.sizeHint());
    control.setLayoutDirection(Qt::RightToLeft);
    const auto image = painted(control);
    EXPECT_TRUE(near(image.pixelColor(11, 11), field(F::knobOn)));
    EXPECT_TRUE(near(image.pixelColor(29, 11), field(F::accent)));
}

TEST_F(DSSwitches, ARowTogglesOnlyThroughItsSwitchAndDimsWhenDisabled) {
    Skins::setCurrent(Skin::indigo);
    test::Held<bool> held;
    // The label mixes Cyrillic, Chinese and an emoji, and must reach the accessible name below
    // unchanged.
    DSToggle row(DSSwitchStyle{}, held.binding(), "Звук 音 🔔");
    row.resize(row.sizeHint());
    row.show();
    EXPECT_EQ(row.form(), DSToggle::Form::switchRow);
    EXPECT_EQ(row.sizeHint().height(), 22);
    // x = 4 is on the label's side, away from the switch, so the value stays as it was.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(4, row.height() / 2));
    EXPECT_FALSE(held.value);
    auto* control = row.findChild<DSSwitch*>();
    ASSERT_NE(control, nullptr);
    // QRect's right() is the last column inside it, hence the − 1: the switch touches the row's
    // trailing edge.
    EXPECT_EQ(control->geometry().right(), row.width() - 1);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(held.value);
    // The row is the one check box: its switch is a part of it.
    EXPECT_TRUE(readsChecked(row));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&row)->text(QAccessible::Name), "Звук 音 🔔");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&row)->childCount(), 0);

    // The switch is 38 wide, so 33 from the row's end is 5 into it; while on, the knob is at the
    // other end.
    const QPoint track(row.width() - 33, row.height() / 2);  // the track beside the knob
    EXPECT_EQ(painted(row).pixelColor(track).alpha(), 255);
    // Disabling a parent widget disables its children in Qt, so the click sent straight to the
    // switch below changes nothing.
    row.setEnabled(false);
    // Four tenths of 255 is 102.
    EXPECT_NEAR(painted(row).pixelColor(track).alpha(), 102, 2);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(held.value);

    // A bare switch has no disabled look of its own.
    DSSwitch bare(held.binding());
    bare.resize(bare.sizeHint());
    bare.setEnabled(false);
    EXPECT_EQ(painted(bare).pixelColor(29, 11).alpha(), 255);
}

TEST_F(DSSwitches, ACheckboxIsAPillInAuroraAndABoxElsewhereKeepingItsValue) {
    test::Held<bool> held{true};
    DSToggle toggle(DSCheckboxStyle{}, held.binding(), "Субтитры");
    EXPECT_EQ(toggle.form(), DSToggle::Form::pill);
    EXPECT_EQ(toggle.sizeHint().height(), 26);
    toggle.resize(toggle.sizeHint());
    EXPECT_TRUE(readsChecked(toggle));
    // Half-way down a height of 26 and 6 in from the edge, the sample shows the pill's fill before
    // the label begins.
    EXPECT_TRUE(near(painted(toggle).pixelColor(6, 13), field(F::accentSoft)));

    // The same object takes the other form as soon as the skin changes; nothing is rebuilt and the
    // value stays.
    Skins::setCurrent(Skin::indigo);
    EXPECT_EQ(toggle.form(), DSToggle::Form::box);
    EXPECT_TRUE(held.value);
    EXPECT_TRUE(readsChecked(toggle));
    // The two forms ask for different sizes, so the toggle is sized again before pixels are
    // sampled.
    toggle.resize(toggle.sizeHint());
    const int middle = toggle.height() / 2;
    EXPECT_TRUE(near(painted(toggle).pixelColor(2, middle), field(F::accent)));
    // Written behind the control's back, with no click: the next paint has to read the value
    // through the binding.
    held.value = false;
    EXPECT_TRUE(near(painted(toggle).pixelColor(7, middle), field(F::surface)));
}

// Its label turns semibold when on; the pill keeps one width, so nothing beside it moves.
TEST_F(DSSwitches, APillKeepsItsWidthWhenToggled) {
    for (const char* label : {"Субтитры", "Speak the translation", "字幕"}) {
        test::Held<bool> held{false};
        DSToggle toggle(DSCheckboxStyle{}, held.binding(), label);
        // Measured before the click; the ASSERT below makes sure the second measurement is really
        // of the on state.
        const QSize off = toggle.sizeHint();
        toggle.click();
        ASSERT_TRUE(held.value);
        EXPECT_EQ(toggle.sizeHint(), off) << label;
    }
}

TEST_F(DSSwitches, ClickingTheLabelTogglesBothForms) {
    for (const auto skin : {Skin::aurora, Skin::graphite}) {
        Skins::setCurrent(skin);
        test::Held<bool> held;
        DSToggle toggle(DSCheckboxStyle{}, held.binding(), "Label");
        toggle.resize(toggle.sizeHint());
        toggle.show();
        // In the pill x = 20 is over the label; the box stands at the leading edge, so there the
        // click goes near the far end.
        const QPoint label(skin == Skin::aurora ? 20 : toggle.width() - 4, toggle.height() / 2);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, label);
        EXPECT_TRUE(held.value) << rawValue(skin);
    }
}

TEST_F(DSSwitches, TheBoxIsRoundedLessInGraphite) {
    // How much of the box's top-leading 2 × 2 corner is painted.
    const auto corner = [](Skin skin) {
        // Sums the alpha of four pixels, at most 4 × 255 = 1020. The rounder the corner, the less
        // of them is covered and the smaller the sum.
        Skins::setCurrent(skin);
        test::Held<bool> held{true};
        DSToggle toggle(DSCheckboxStyle{}, held.binding(), "x");
        toggle.resize(toggle.sizeHint());
        const auto image = painted(toggle);
        // The box is 15 high and centred in the toggle, so its corner starts at this row.
        const int top = (toggle.height() - 15) / 2;
        int sum = 0;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) sum += image.pixelColor(x, top + y).alpha();
        }
        return sum;
    };
    // 150 is over half of one full pixel, so a slight difference in antialiasing is not enough to
    // pass.
    EXPECT_GT(corner(Skin::graphite), corner(Skin::indigo) + 150);
}

}  // namespace
}  // namespace tolvex
