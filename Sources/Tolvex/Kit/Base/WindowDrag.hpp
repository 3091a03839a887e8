#pragma once

#include <QPoint>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

#include "Kit/Base/PointerGesture.hpp"
#include "Kit/Base/WindowAccessor.hpp"

namespace tolvex {

// Makes a widget's whole area, outside the controls that take the pointer themselves, a handle that moves its
// window: past 2 pixels of travel with the left button held, the window's position follows the pointer. Every step
// is computed from the pointer and the window's position when the drag began, so a window that lags never drifts.
// Nothing keeps the window on a screen. Owned by the widget it moves.
class WindowDrag : public PointerGesture {
    Q_OBJECT

public:
    static constexpr double minimumDistance = 2;

    // `onMoved` is told the window after a drag, when it still exists.
    explicit WindowDrag(QWidget& target, std::function<void(QWidget& window)> onMoved = {});

    // The window position a drag asks for: the start position moved by the pointer's travel since the start.
    static QPoint movedOrigin(QPoint startOrigin, QPointF startMouse, QPointF mouse);

private:
    struct Start {
        QPointF mouse;
        QPoint origin;
    };

    bool pressed(const QMouseEvent& event) override;
    bool moved(const QMouseEvent& event) override;
    bool released() override;

    std::function<void(QWidget&)> onMoved_;
    std::shared_ptr<WindowHandle> handle_ = std::make_shared<WindowHandle>();
    std::optional<QPointF> press_;  // where the left button went down, in screen coordinates
    std::optional<Start> start_;    // set at the first step of a drag, kept until its end
};

}  // namespace tolvex
