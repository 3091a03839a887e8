/*
 * Turns a horizontal position into a number in the range and back. The pointer goes through dragTo
 * and valueAt, the arrow keys through snapped, and both end in moveTo, which writes the binding.
 * Painting reads the binding again, so the knob shows the caller's value and not a copy. Drawing
 * and pointer handling share travel, which keeps the knob's centre under the pointer, apart from
 * snapping and the ends.
 */
#include "Kit/DS/DSSlider.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/ContentDirection.hpp"

namespace tolvex {

namespace m = kit::metrics;
using F = SkinField;

DSSlider::DSSlider(Binding<double> value, Range range, double step, double track, double knob, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), range_(range), step_(step), track_(track), knob_(knob) {
    kit::readAs(staticMetaObject, {.role = QAccessible::Slider, .value = [](const QWidget& widget) {
                                       const auto& slider = static_cast<const DSSlider&>(widget);
                                       const auto [lower, upper] = slider.range_;
                                       const double current =
                                           std::clamp(slider.value_.get(), lower, std::max(lower, upper));
                                       return kit::ValueRange{lower, upper, current, slider.step_};
                                   }});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

// The distance the knob's left edge can move. The lower bound of 1 keeps valueAt from dividing by
// zero when the slider is no wider than its knob.
double DSSlider::travel(double width, double knob) { return std::max(width - knob, 1.0); }

double DSSlider::fraction(double value, Range range) {
    // An empty or reversed range puts the knob at the start. Without this the division could be by
    // zero, and std::clamp must not be given a lower bound above the upper.
    if (range.upper <= range.lower) return 0;
    const double clamped = std::clamp(value, range.lower, range.upper);
    return (clamped - range.lower) / (range.upper - range.lower);
}

double DSSlider::valueAt(double x, double width, Range range, double step, double knob) {
    // Half a knob is taken off because the pointer aims at the centre. With a width of 220, a knob
    // of 20 and a range of 0 to 1, x 80 gives 70 / 200 = 0.35.
    const double along = std::clamp((x - knob / 2) / travel(width, knob), 0.0, 1.0);
    return snapped(range.lower + (range.upper - range.lower) * along, range, step);
}

double DSSlider::snapped(double value, Range range, double step) {
    if (step > 0) {
        // Steps are counted from the lower end, not from zero: a range of 1 to 10 with step 2
        // gives 1, 3, 5, 7 and 9.
        value = range.lower + std::round((value - range.lower) / step) * step;
        // 7 × 0.05 is 0.35000000000000003 in binary; nine decimals give back the 0.35 that was meant.
        value = std::round(value * 1e9) / 1e9;
    }
    // The limits come after the rounding, which can overshoot. In that range of 1 to 10, a value
    // of 10 rounds to 11 and is brought back to 10, so the upper end stays reachable though it is
    // off the grid.
    if (value <= range.lower) value = range.lower;
    return std::min(value, range.upper);
}

QSize DSSlider::sizeHint() const { return {static_cast<int>(std::ceil(knob_ * 8)), minimumSizeHint().height()}; }

QSize DSSlider::minimumSizeHint() const {
    // A knob of 14 gives a height of 20, and one of 18 gives 22.
    return {static_cast<int>(std::ceil(knob_)), static_cast<int>(std::ceil(std::max(knob_ + 4, 20.0)))};
}

void DSSlider::dragTo(double x) {
    if (!isEnabled()) return;
    // Right to left the lower end is on the right.
    if (layoutDirection() == Qt::RightToLeft) x = width() - x;
    moveTo(valueAt(x, width(), range_, step_, knob_));
}

void DSSlider::moveTo(double value) {
    // A drag sends many moves within one step; those that yield the same value neither write the
    // binding nor announce anything.
    if (value != value_.get()) {
        value_.set(value);
        kit::announceValue(this, value);
    }
    update();
}

void DSSlider::keyPressEvent(QKeyEvent* event) {
    int direction = 0;
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Up:
            direction = 1;
            break;
        case Qt::Key_Left:
        case Qt::Key_Down:
            direction = -1;
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    // Right to left the upper end is on the left: the horizontal arrows swap.
    const bool horizontal = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if (horizontal && layoutDirection() == Qt::RightToLeft) direction = -direction;
    // Without a step an arrow moves by a share of the whole range. step_ itself still goes to
    // snapped below, where 0 means no rounding.
    const double step = step_ > 0 ? step_ : (range_.upper - range_.lower) * m::dsSliderKeyShare;
    // A bound value outside the range moves from the nearest end: 12 in a range of 0 to 10 with
    // step 1 goes to 9 on Left.
    const double current = std::clamp(value_.get(), range_.lower, range_.upper);
    // A value off the grid lands on it: from 0.37 with step 0.05, Right makes 0.42 and snaps to
    // 0.4.
    moveTo(snapped(current + direction * step, range_, step_));
}

void DSSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragTo(event->position().x());
}

void DSSlider::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries no single button, so the held ones are tested through buttons().
    if (event->buttons() & Qt::LeftButton) dragTo(event->position().x());
}

void DSSlider::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hover_ = true;
    update();
}

void DSSlider::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_ = false;
    update();
}

void DSSlider::paintEvent(QPaintEvent*) {
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };
    const double w = travel(width(), knob_);
    const double offset = w * fraction(value_.get(), range_);
    const double middle = height() / 2.0;
    QPainter painter(this);
    // The drawing below is laid out left to right and flipped as a whole; dragTo mirrors the
    // pointer to match.
    mirrorInRightToLeft(painter, *this);
    painter.setOpacity(isEnabled() ? 1.0 : m::dsDisabledOpacity);
    const QRectF track(0, middle - track_ / 2, width(), track_);
    RoundedGround::paint(painter, track, colour(F::line), std::nullopt, m::capsule, 1);
    // The accent reaches the knob's centre. At half of a width of 220 with a knob of 20, the
    // offset is 100 and the fill 110 wide.
    RoundedGround::paint(painter, QRectF(track.topLeft(), QSizeF(knob_ / 2 + offset, track_)), colour(F::accent),
                         std::nullopt, m::capsule, 1);
    const QRectF knob(offset, middle - knob_ / 2, knob_, knob_);
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(0.25f);
    kit::paintSoftShadow(painter, knob, m::capsule, shadow, hover_ ? 2 : 1, QPointF(0, 0.5));
    RoundedGround::paint(painter, knob, QColor(0xFF, 0xFF, 0xFF), colour(DynColor(F::line).opacity(0.8)), m::capsule,
                         1);
    // Around the knob, not on it: the white knob would hide an accent as light as graphite's dark one.
    const double ring = m::focusRingWidth;
    kit::paintFocusRing(painter, this, knob.adjusted(-ring, -ring, ring, ring), m::capsule);
}

}  // namespace tolvex
