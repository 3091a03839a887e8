/*
 * Makes a button out of the label that a subclass measures and paints: the label's size becomes
 * the fixed size of the button, and painting dims the label by state before the focus ring goes on
 * top.
 */
#include "SettingsSection/SPlainButton.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"

namespace tolvex {

namespace {

// The focus ring's corners around a plain label.
constexpr double plainButtonRingRadius = 4;

}  // namespace

SPlainButton::SPlainButton(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

QSize SPlainButton::sizeHint() const {
    const QSizeF size = labelSize();
    // Rounded up so that no edge of the label is cut off: 40.2 by 15 becomes 41 by 15.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QRectF SPlainButton::leadingPart(const QRectF& frame, double offset, double width) const {
    // In a frame from 0 to 100, offset 10 and width 20 start at 10, or at 100 - 10 - 20 = 70 when
    // mirrored.
    const double left = layoutDirection() == Qt::RightToLeft ? frame.right() - offset - width : frame.left() + offset;
    return {left, frame.top(), width, frame.height()};
}

void SPlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is asked first and wins over pressed, so the two never add up.
    if (!isEnabled()) {
        painter.setOpacity(kit::metrics::aChoiceDisabledOpacity);
    } else if (isDown()) {
        painter.setOpacity(kit::metrics::aPressedOpacity);
    }
    paintLabel(painter, QRectF(rect()));
    // Back to full strength, or the ring would be dimmed along with the label.
    painter.setOpacity(1);
    kit::paintFocusRing(painter, this, QRectF(rect()), plainButtonRingRadius);
}

}  // namespace tolvex
