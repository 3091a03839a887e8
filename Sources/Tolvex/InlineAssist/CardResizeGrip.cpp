#include "InlineAssist/CardResizeGrip.hpp"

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

CardResizeGrip::CardResizeGrip(QSize minSize, std::function<void(QSize)> ended, QWidget* parent)
    : QWidget(parent), minSize_(minSize), ended_(std::move(ended)) {
    new WindowAccessor(handle_, this);
    setFixedSize(side, side);
    setCursor(Qt::CrossCursor);
    uiAnchor(this, "card.grip");
    kit::followTheme(this);
}

QRect CardResizeGrip::resizedFrame(QRect startFrame, QPointF startMouse, QPointF mouse, QSize minSize) {
    const QPointF travel = mouse - startMouse;
    const int width = std::max(minSize.width(), startFrame.width() - int(std::lround(travel.x())));
    const int height = std::max(minSize.height(), startFrame.height() - int(std::lround(travel.y())));
    const int right = startFrame.x() + startFrame.width();
    const int bottom = startFrame.y() + startFrame.height();
    return {right - width, bottom - height, width, height};
}

void CardResizeGrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(kit::resolve(SkinColors::current().subtle, this), 1.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    for (const double corner : {4.0, 8.0}) {
        QPainterPath mark(QPointF(corner, corner + 6));
        mark.lineTo(corner, corner);
        mark.lineTo(corner + 6, corner);
        painter.drawPath(mark);
    }
}

void CardResizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    press_ = event->globalPosition();
    start_.reset();
}

void CardResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    QWidget* window = handle_->window;
    if (!press_ || !window) return;
    if (!start_) start_ = Start{*press_, window->geometry()};
    const QPointF mouse = ScreenMouse::location(*window, mapTo(window, event->position()), event);
    window->setGeometry(resizedFrame(start_->frame, start_->mouse, mouse, minSize_));
}

void CardResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_) return event->ignore();
    press_.reset();
    start_.reset();
    if (handle_->window && ended_) ended_(handle_->window->size());
}

}  // namespace tolvex
