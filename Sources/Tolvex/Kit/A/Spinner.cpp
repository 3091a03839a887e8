#include "Kit/A/Spinner.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Motion.hpp"

namespace tolvex {

namespace m = kit::metrics;

Spinner::Spinner(double size, DynColor colour, QWidget* parent) : QWidget(parent), size_(size), colour_(colour) {
    // A busy progress bar without a value: Orca reads a progress bar and its busy state, while it passes over an
    // animation as a picture.
    kit::readAs(staticMetaObject, {.role = QAccessible::ProgressBar,
                                   .state = [](const QWidget&, QAccessible::State& state) { state.busy = true; }});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::followTheme(this);
}

void Spinner::setSize(double size) {
    size_ = size;
    updateGeometry();
    update();
}

void Spinner::setColour(DynColor colour) {
    colour_ = colour;
    update();
}

double Spinner::lineWidth() const { return m::spinnerLineWidth(size_); }

QSize Spinner::sizeHint() const {
    const int side = static_cast<int>(std::lround(size_));
    return {side, side};
}

void Spinner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (rotation_ || !kit::animationsEnabled()) return;
    rotation_ = new QVariantAnimation(this);
    rotation_->setStartValue(0.0);
    rotation_->setEndValue(360.0);
    rotation_->setDuration(m::spinnerTurnMilliseconds);
    rotation_->setLoopCount(-1);
    connect(rotation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        angle_ = angle.toDouble();
        update();
    });
    rotation_->start();
    // Laid out while not shown (just before its show, or drawn hidden for a picture): the turn waits for a show.
    if (!shown_) rotation_->pause();
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_ = true;
    if (rotation_ && rotation_->state() == QAbstractAnimation::Paused) rotation_->resume();
}

// Also sent when the window is hidden or minimised: a turn nobody sees would wake the app 60 times a second.
void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    shown_ = false;
    if (rotation_ && rotation_->state() == QAbstractAnimation::Running) rotation_->pause();
}

void Spinner::paintEvent(QPaintEvent*) {
    const double width = lineWidth();
    const QRectF circle = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // rotate() turns clockwise on screen; drawArc measures counter-clockwise from three o'clock.
    painter.translate(circle.center());
    painter.rotate(angle_);
    painter.translate(-circle.center());
    QPen pen(kit::resolve(colour_, this), width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double start = 360 * m::spinnerStrokeStart;
    const double span = 360 * (m::spinnerStrokeEnd - m::spinnerStrokeStart);
    painter.drawArc(circle, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
}

}  // namespace tolvex
