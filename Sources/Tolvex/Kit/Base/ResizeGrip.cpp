/*
 * Draws a small square grip and resizes its window while the left button drags it. A press stores
 * the mouse position, the first move adds the window's frame, and each move computes a new frame
 * from that fixed start through resizedFrame. The release clears both and reports the final size.
 */
#include "Kit/Base/ResizeGrip.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kit/Base/ScreenMouse.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

namespace {

void paintCorners(QPainter& painter) {
    // Two nested corner marks; the first runs from (4, 10) through (4, 4) to (10, 4).
    for (const double corner : {4.0, 8.0}) {
        QPainterPath mark(QPointF(corner, corner + 6));
        mark.lineTo(corner, corner);
        mark.lineTo(corner + 6, corner);
        painter.drawPath(mark);
    }
}

void paintDiagonals(QPainter& painter, QSizeF size) {
    QPainterPath strokes;
    // On a grip of side 20, offset 6 draws from (11, 17) to (17, 11).
    for (const double offset : {6.0, 11.0}) {
        strokes.moveTo(size.width() - offset - 3, size.height() - 3);
        strokes.lineTo(size.width() - 3, size.height() - offset - 3);
    }
    painter.drawPath(strokes);
}

}  // namespace

ResizeGrip::ResizeGrip(Shape shape, std::function<void(QSize)> ended, QWidget* parent)
    : QWidget(parent), shape_(std::move(shape)), ended_(std::move(ended)) {
    new WindowAccessor(handle_, this);
    setFixedSize(shape_.side, shape_.side);
    // The grip's own cursor: it shows while the pointer is over the grip and goes when it leaves.
    setCursor(Qt::CrossCursor);
    uiAnchor(this, shape_.anchor);
    kit::followTheme(this);
}

// With the bottom right corner fixed, a 400 by 300 frame at (100, 100) dragged by (-50, -20)
// becomes 450 by 320 at (50, 80). The floor is applied before the origin is computed, so the fixed
// corner stays put at the smallest size too.
QRect ResizeGrip::resizedFrame(QRect startFrame, QPointF startMouse, QPointF mouse, QSize floor, Corner fixed) {
    const QPointF travel = mouse - startMouse;
    const int sign = fixed == Corner::topLeft ? 1 : -1;
    const int width = std::max(floor.width(), startFrame.width() + sign * int(std::lround(travel.x())));
    const int height = std::max(floor.height(), startFrame.height() + sign * int(std::lround(travel.y())));
    if (fixed == Corner::topLeft) return {startFrame.topLeft(), QSize(width, height)};
    // Summed by hand because QRect::right() and bottom() lie one pixel short of the edge.
    const int right = startFrame.x() + startFrame.width();
    const int bottom = startFrame.y() + startFrame.height();
    return {right - width, bottom - height, width, height};
}

void ResizeGrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool corners = shape_.mark == Mark::corners;
    QPen pen(kit::resolve(SkinColors::current().subtle, this), corners ? 1.2 : 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(corners ? Qt::RoundJoin : Qt::MiterJoin);
    painter.setPen(pen);
    if (corners)
        paintCorners(painter);
    else
        paintDiagonals(painter, QSizeF(size()));
}

void ResizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    press_ = event->globalPosition();
    start_.reset();
}

void ResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    QWidget* window = handle_->window;
    if (!press_ || !window) return;
    // Kept for the whole drag, so rounding errors don't add up from move to move.
    if (!start_) start_ = Start{*press_, window->geometry()};
    const QPointF mouse = ScreenMouse::location(*window, mapTo(window, event->position()), event);
    window->setGeometry(resizedFrame(start_->frame, start_->mouse, mouse, shape_.floor, shape_.fixed));
}

void ResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_) return event->ignore();
    press_.reset();
    start_.reset();
    // A click without a move reports the size too.
    if (handle_->window && ended_) ended_(handle_->window->size());
}

}  // namespace tolvex
