#pragma once

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "Kit/Base/WindowAccessor.hpp"

namespace tolvex {

// The grammar card's grip in its top-left corner: two nested corner marks in a 20-pixel square with the cross
// cursor. Dragging it resizes the card's window from the first movement: the top-left corner follows the pointer,
// the right and bottom edges stay, and the size never goes below `minSize`. The drag's end reports the window size.
class CardResizeGrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 20;

    CardResizeGrip(QSize minSize, std::function<void(QSize)> ended, QWidget* parent);

    // The window's frame while the grip is dragged from `startMouse` to `mouse` (screen coordinates, y down).
    static QRect resizedFrame(QRect startFrame, QPointF startMouse, QPointF mouse, QSize minSize);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Start {
        QPointF mouse;
        QRect frame;
    };

    QSize minSize_;
    std::function<void(QSize)> ended_;
    std::shared_ptr<WindowHandle> handle_ = std::make_shared<WindowHandle>();
    std::optional<QPointF> press_;  // where the drag began, in screen coordinates
    std::optional<Start> start_;    // set at the drag's first step, kept until its end
};

}  // namespace tolvex
