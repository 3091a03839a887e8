/*
 * Filters one widget's mouse events into three handlers, whose answers become the filter's result.
 */
#include "Kit/Base/PointerGesture.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace tolvex {

PointerGesture::PointerGesture(QWidget& target) : QObject(&target), target_(target) { target.installEventFilter(this); }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
QPoint PointerGesture::rounded(QPointF travel) { return {int(std::lround(travel.x())), int(std::lround(travel.y()))}; }

bool PointerGesture::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &target_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Passed on for every button, so pressed() has to check the button itself.
            return pressed(static_cast<QMouseEvent&>(*event));
        case QEvent::MouseMove:
            return moved(static_cast<QMouseEvent&>(*event));
        case QEvent::MouseButtonRelease:
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && released();
        default:
            return false;
    }
}

}  // namespace tolvex
