/*
 * Turns a press, moves and a release on the target into moves of its window. pressed records the
 * point, moved starts the drag and repositions the window, and released reports a real drag.
 */
#include "Kit/Base/WindowDrag.hpp"

#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

#include "Kit/Base/ScreenMouse.hpp"

namespace tolvex {

WindowDrag::WindowDrag(QWidget& target, std::function<void(QWidget&)> onMoved)
    : PointerGesture(target), onMoved_(std::move(onMoved)) {
    new WindowAccessor(handle_, &target);
}

QPoint WindowDrag::movedOrigin(QPoint startOrigin, QPointF startMouse, QPointF mouse) {
    return startOrigin + rounded(mouse - startMouse);
}

bool WindowDrag::pressed(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    press_ = event.globalPosition();
    start_.reset();
    return true;
}

bool WindowDrag::moved(const QMouseEvent& event) {
    if (!press_ || !event.buttons().testFlag(Qt::LeftButton)) return false;
    if (!start_ && QLineF(*press_, event.globalPosition()).length() < minimumDistance) return true;
    QWidget* window = handle_->window;
    if (!window) return true;
    const QPointF mouse = ScreenMouse::location(*window, target_.mapTo(window, event.position()), &event);
    // The drag starts from the press point, so travel before the threshold counts: pressed at x
    // 100, now at 103, the window jumps 3.
    if (!start_) start_ = Start{*press_, window->pos()};
    window->move(movedOrigin(start_->origin, start_->mouse, mouse));
    return true;
}

bool WindowDrag::released() {
    if (!press_) return false;
    const bool dragged = start_.has_value();
    // Cleared before the callback runs, so it finds the gesture already over.
    press_.reset();
    start_.reset();
    if (dragged && handle_->window && onMoved_) onMoved_(*handle_->window);
    return true;
}

}  // namespace tolvex
