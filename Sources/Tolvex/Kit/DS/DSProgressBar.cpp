/*
 * Keeps the caller's value as given and paints a second, eased fraction that follows it. setValue
 * announces the new target at once, then an animation moves the painted fraction towards it, so
 * paints in between show a point on the way.
 */
#include "Kit/DS/DSProgressBar.hpp"

#include <QPainter>

#include <algorithm>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/ContentDirection.hpp"

namespace tolvex {

namespace m = kit::metrics;

DSProgressBar::DSProgressBar(double value, QWidget* parent) : QWidget(parent), value_(value), drawn_(shown(value)) {
    // A reader hears the work done in percent.
    kit::readAs(staticMetaObject, {.role = QAccessible::ProgressBar, .value = [](const QWidget& bar) {
                                       // The stored value is not clamped, so the reading clamps it
                                       // here: 0.42 reads as 42 and 1.3 as 100.
                                       const double done = shown(static_cast<const DSProgressBar&>(bar).value());
                                       return kit::ValueRange{0, 100, 100 * done, 0};
                                   }});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kit::followTheme(this);
}

double DSProgressBar::shown(double value) { return std::clamp(value, 0.0, 1.0); }

void DSProgressBar::setValue(double value) {
    value_ = value;
    kit::announceValue(this, 100 * shown(value));
    // The old run stops first, or two animations would write drawn_ in turn. The new one starts
    // from the fraction on screen, so a change in mid-ease does not jump.
    if (ease_) ease_->stop();
    ease_ = kit::animate(this, drawn_, shown(value), kit::EaseOut{m::progressBarSeconds}, [this](double fraction) {
        drawn_ = fraction;
        update();
    });
}

QSize DSProgressBar::sizeHint() const { return {160, static_cast<int>(m::progressBarHeight)}; }

void DSProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    mirrorInRightToLeft(painter, *this);
    const QRectF track(rect());
    RoundedGround::paint(painter, track, kit::resolve(DynColor(SkinField::line).opacity(0.7), this), std::nullopt,
                         m::capsule, 1);
    if (drawn_ <= 0) return;
    QRectF fill = track;
    // On a track 160 wide, a fraction of 0.25 fills 40.
    fill.setWidth(track.width() * drawn_);
    RoundedGround::paint(painter, fill, kit::resolve(SkinField::accent, this), std::nullopt, m::capsule, 1);
}

}  // namespace tolvex
