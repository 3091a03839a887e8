/*
 * Draws a round button and narrows QAbstractButton's hit test to the circle; press tracking and
 * the clicked signal stay with the base class.
 */
#include "Dictation/PillCancelButton.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Kit/A/AIcon.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

PillCancelButton::PillCancelButton(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    kit::followTheme(this);
}

QSize PillCancelButton::sizeHint() const { return {int(side), int(side)}; }

// Tests the middle of the pixel, not its corner: pixel (0, 0) is tried at (0.5, 0.5) and misses
// the circle, while (18, 0) hits it.
bool PillCancelButton::hitButton(const QPoint& position) const {
    QPainterPath round;
    round.addEllipse(QRectF(0, 0, side, side));
    return round.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void PillCancelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before both drawing calls, so the disc and the icon fade together.
    if (isDown()) painter.setOpacity(0.7);
    kit::fillRounded(painter, QRectF(0, 0, side, side), side / 2, kit::resolve(A::soft2, this));
    const double icon = 16;
    AIcon::paint(painter, QRectF((side - icon) / 2, (side - icon) / 2, icon, icon), "close", 1.8,
                 kit::resolve(A::fg, this));
}

}  // namespace tolvex
