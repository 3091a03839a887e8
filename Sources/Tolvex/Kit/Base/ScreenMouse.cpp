/*
 * Prefers the screen position a left-button event carries and falls back to mapping a window
 * point.
 */
#include "Kit/Base/ScreenMouse.hpp"

#include <QMouseEvent>
#include <QWidget>

namespace tolvex::ScreenMouse {

namespace {

bool isLeftButtonEvent(const QMouseEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return event.button() == Qt::LeftButton;
        case QEvent::MouseMove:
            // A move reports no single button, button() being NoButton there, so the buttons still
            // held decide.
            return event.buttons().testFlag(Qt::LeftButton);
        default:
            return false;
    }
}

}  // namespace

QPointF location(const QWidget& window, QPointF contentPoint, const QMouseEvent* event) {
    if (event && isLeftButtonEvent(*event)) return event->globalPosition();
    return window.mapToGlobal(contentPoint);
}

}  // namespace tolvex::ScreenMouse
