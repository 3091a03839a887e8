#pragma once

#include <QPointF>

class QMouseEvent;
class QWidget;

// The pointer's position in screen coordinates (Qt's global ones: device-independent pixels, y down).
namespace tolvex::ScreenMouse {

// A left-button press, move or release carries its own screen position, which does not depend on where the window
// stands at that moment; without such an event, `contentPoint` (in the window's coordinates) is mapped through the
// window.
QPointF location(const QWidget& window, QPointF contentPoint, const QMouseEvent* event = nullptr);

}  // namespace tolvex::ScreenMouse
