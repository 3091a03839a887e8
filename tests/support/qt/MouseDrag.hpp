#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

#include <vector>

namespace tolvex::test {

// A left-button event at a screen point for `target`, which travels up to the parents that ignore it as a real one
// does.
inline void sendMouse(QWidget& target, QEvent::Type type, QPoint screenPoint) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(target.mapFromGlobal(screenPoint)), QPointF(screenPoint), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// Presses `target` at `from` (screen coordinates), moves it through `path` and releases at the path's last point:
// the pressed widget gets every event, as the pointer's grab gives them.
inline void dragOn(QWidget& target, QPoint from, const std::vector<QPoint>& path) {
    sendMouse(target, QEvent::MouseButtonPress, from);
    for (const QPoint& point : path) sendMouse(target, QEvent::MouseMove, point);
    sendMouse(target, QEvent::MouseButtonRelease, path.empty() ? from : path.back());
}

}  // namespace tolvex::test
