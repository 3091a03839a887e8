/*
 * Checks the slider in two ways: its static arithmetic, which turns a pointer's x into a stepped
 * value, and live widgets fed mouse events. A widget under test is bound to a Held<double> that
 * stores what the slider writes and counts the writes. A test presses or drags, then reads the
 * value back or samples pixels of the painted control. The tests with a pointer on a widget share
 * one geometry, 216 wide with a knob of 16 over 2…12, so one unit of value is 20 points counted
 * from x = 8.
 */
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>

#include "Kit/DS/DSSlider.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Tolvex/Kit/HeldValue.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::near;
using test::painted;

class DSSliders : public test::KitFixture {};

using Number = test::Held<double>;

void press(QWidget& widget, double x) {
    // sendEvent delivers before it returns, so a test may read the bound value on the next line.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, widget.height() / 2.0), widget.mapToGlobal(QPointF(x, 0)),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &event);
}

void drag(QWidget& widget, double x) {
    // A move has no button as its cause, but lists the left one as held; that second argument is
    // what makes it a drag and not a hover.
    QMouseEvent event(QEvent::MouseMove, QPointF(x, widget.height() / 2.0), widget.mapToGlobal(QPointF(x, 0)),
                      Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &event);
}

TEST(DSSliderSteps, APointerPicksTheSteppedValueUnderTheKnobsCentre) {
    const DSSlider::Range fontSizes{2, 12};
    // 216 wide with a knob of 16: a travel of 200 from x = 8 to x = 208.
    EXPECT_EQ(DSSlider::valueAt(0, 216, fontSizes, 1, 16), 2);
    // The knob's centre stops at 208, so a pointer beyond it is clamped to the upper bound, just
    // as x = 0 is to the lower.
    EXPECT_EQ(DSSlider::valueAt(216, 216, fontSizes, 1, 16), 12);
    EXPECT_EQ(DSSlider::valueAt(108, 216, fontSizes, 1, 16), 7);
    // The value is (117 − 8) / 200 × 10 + 2 = 7.45.
    EXPECT_EQ(DSSlider::valueAt(117, 216, fontSizes, 1, 16), 7);  // 7.45 rounds down
    EXPECT_EQ(DSSlider::valueAt(119, 216, fontSizes, 1, 16), 8);  // 7.55 rounds up

    // Every twentieth of a 0…1 range comes out exactly, with no stray binary digits.
    for (int k = 0; k <= 20; ++k) {
        // 214 less a knob of 14 is again a travel of 200, now from x = 7.
        const double x = 7 + 200 * (k / 20.0);
        EXPECT_EQ(DSSlider::valueAt(x, 214, {0, 1}, 0.05, 14), k / 20.0) << k;
    }
    EXPECT_EQ(DSSlider::valueAt(7 + 70, 214, {0, 1}, 0.05, 14), 0.35);

    // Step 0 is continuous: nothing is rounded.
    EXPECT_DOUBLE_EQ(DSSlider::valueAt(7 + 24.6, 214, {0, 1}, 0, 14), 0.123);
}

TEST(DSSliderSteps, DegenerateRangesAndWidthsStayFinite) {
    // A range of no length must not be divided by: the fraction is 0 and the value is the one
    // bound.
    EXPECT_EQ(DSSlider::fraction(5, {5, 5}), 0);
    EXPECT_EQ(DSSlider::valueAt(100, 200, {5, 5}, 1, 16), 5);
    // Travel is the width less the knob, but at least 1, so it can always be a divisor.
    EXPECT_EQ(DSSlider::travel(10, 16), 1);
    EXPECT_EQ(DSSlider::travel(16.5, 16), 1);
    EXPECT_EQ(DSSlider::travel(216, 16), 200);
    // With a travel of 1 starting at x = 8, x = 9 is already the far end.
    const double narrow = DSSlider::valueAt(9, 10, {0, 1}, 0, 16);
    EXPECT_TRUE(std::isfinite(narrow));
    EXPECT_EQ(narrow, 1);
    EXPECT_EQ(DSSlider::fraction(15, {2, 12}), 1);
    EXPECT_EQ(DSSlider::fraction(-3, {2, 12}), 0);
    EXPECT_DOUBLE_EQ(DSSlider::fraction(4.5, {2, 12}), 0.25);
}

TEST_F(DSSliders, HeightIsTheKnobAndFourAtLeastTwenty) {
    Number number;
    EXPECT_EQ(DSSlider(number.binding(), {0, 1}, 0, 4, 16).sizeHint().height(), 20);
    // 14 + 4 is 18, raised to the minimum of 20.
    EXPECT_EQ(DSSlider(number.binding(), {0, 1}, 0.05, 4, 14).sizeHint().height(), 20);
    EXPECT_EQ(DSSlider(number.binding(), {0, 1}, 0, 4, 24).sizeHint().height(), 28);
}

TEST_F(DSSliders, ADragWritesOnlyWhenTheSteppedValueChanges) {
    Number number{7};
    DSSlider slider(number.binding(), {2, 12}, 1, 4, 16);
    slider.resize(216, 20);
    press(slider, 108);
    EXPECT_EQ(number.writes, 0);
    // These give 7.2 and 7.4, which round to the 7 already held; 126 and 128 below give 7.9 and 8,
    // one change and so one write.
    drag(slider, 112);
    drag(slider, 116);
    EXPECT_EQ(number.writes, 0);
    drag(slider, 126);
    drag(slider, 128);
    EXPECT_EQ(number.writes, 1);
    EXPECT_EQ(number.value, 8);
    // Without the button held a move is no drag.
    QMouseEvent hover(QEvent::MouseMove, QPointF(200, 10), slider.mapToGlobal(QPointF(200, 10)), Qt::NoButton,
                      Qt::NoButton, {});
    // Taken for a drag, x = 200 would have written 12.
    QApplication::sendEvent(&slider, &hover);
    EXPECT_EQ(number.value, 8);
}

TEST_F(DSSliders, AValueOutsideTheRangeDrawsAtTheNearEndAndTheFirstDragBringsItIn) {
    Skins::setCurrent(Skin::indigo);
    Number number{40};
    DSSlider slider(number.binding(), {2, 12}, 1, 4, 16);
    slider.resize(216, 20);
    const auto line = resolve(DynColor(SkinField::line), Appearance::light, Skin::indigo);
    const auto accent = resolve(DynColor(SkinField::accent), Appearance::light, Skin::indigo);
    auto image = painted(slider);
    EXPECT_TRUE(near(image.pixelColor(208, 10), QColor(0xFF, 0xFF, 0xFF), 4));  // the knob at the trailing end
    EXPECT_TRUE(near(image.pixelColor(100, 10), accent));
    press(slider, 58);
    EXPECT_EQ(number.value, 5);  // 4.5, a half, rounds away from the lower bound
    image = painted(slider);
    // At 5 the knob's centre is at 8 + 3 × 20 = 68, so x = 150 has gone from the filled part to
    // the bare track.
    EXPECT_TRUE(near(image.pixelColor(150, 10), line));
}

TEST_F(DSSliders, RightToLeftAPressPicksFromTheRightEnd) {
    Number number{7};
    DSSlider slider(number.binding(), {2, 12}, 1, 4, 16);
    slider.setLayoutDirection(Qt::RightToLeft);
    slider.resize(216, 20);
    press(slider, 208);  // the knob's centre at the lower end
    EXPECT_EQ(number.value, 2);
    drag(slider, 66);  // 142 of the 200 points of travel from the right end: 9.1
    EXPECT_EQ(number.value, 9);
}

TEST_F(DSSliders, ADisabledSliderIgnoresThePointerAndDrawsAtFourTenths) {
    Skins::setCurrent(Skin::indigo);
    Number number{2};
    DSSlider slider(number.binding(), {2, 12}, 1, 4, 16);
    slider.resize(216, 20);
    slider.setEnabled(false);
    // An enabled slider would write 9 here and 11 for the drag.
    press(slider, 150);
    drag(slider, 180);
    EXPECT_EQ(number.writes, 0);
    // 0.4 × 255 is 102; the knob stands at the lower end, so x = 150 shows the track.
    EXPECT_NEAR(painted(slider).pixelColor(150, 10).alpha(), 102, 2);
}

}  // namespace
}  // namespace tolvex
