/*
 * Sizes, paints and hit-tests a capsule-shaped button from the values its derived classes return
 * through virtual methods. Nothing derived is cached: size, weight, fill and tint are asked for
 * again at each layout or paint. A derived button whose answers change must therefore request the
 * relayout or repaint itself, while a new label gets both from setLabel.
 */
#include "Kit/A/ACapsuleButton.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

ACapsuleButton::ACapsuleButton(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

void ACapsuleButton::setLabel(CapsuleLabel label) {
    label_ = std::move(label);
    setAccessibleName(QString::fromStdString(label_.title));
    updateGeometry();
    update();
}

QFont ACapsuleButton::labelFont() const { return kit::font(capsuleSize().fontSize, labelWeight()); }

QSize ACapsuleButton::sizeHint() const {
    const auto& metrics = capsuleSize();
    // Rounded up so that a fractional width still fits: a label 40.3 wide with padding 12 needs
    // 64.3 and gets 65.
    return {int(std::ceil(label_.width(labelFont()) + 2 * metrics.padding)), int(metrics.height)};
}

QSize ACapsuleButton::minimumSizeHint() const {
    const auto& metrics = capsuleSize();
    return {int(2 * metrics.padding), int(metrics.height)};
}

bool ACapsuleButton::hitButton(const QPoint& position) const {
    // QAbstractButton asks this before it accepts a press, so the corners of the rectangle outside
    // the curve don't react.
    return kit::roundedPath(QRectF(rect()), kit::metrics::capsule).contains(QPointF(position));
}

void ACapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF area(rect());
    if (const auto fill = capsuleFill()) {
        kit::fillRounded(painter, area, kit::metrics::capsule, kit::resolve(*fill, this));
    }
    const double padding = capsuleSize().padding;
    label_.paint(painter, area.adjusted(padding, 0, -padding, 0), labelFont(), kit::resolve(labelTint(), this));
    kit::paintFocusRing(painter, this, area, kit::metrics::capsule);
}

}  // namespace tolvex
