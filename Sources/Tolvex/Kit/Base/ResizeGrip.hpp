#pragma once

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Kit/Base/WindowAccessor.hpp"

namespace tolvex {

// A square grip that resizes its borderless window from the first movement, with the cross cursor. The window's
// corner `fixed` stays where it was when the drag began, the opposite corner follows the pointer, and the size never
// goes below `floor`. Every step is computed from the pointer and the frame at the drag's start, so a lagging window
// never drifts. The drag's end reports the window's size.
class ResizeGrip : public QWidget {
    Q_OBJECT

public:
    enum class Corner { topLeft, bottomRight };
    // What the grip draws in the skin's subtle colour: two nested corner marks pointing at the top-left corner, or
    // two diagonal strokes in the bottom-right corner.
    enum class Mark { corners, diagonals };

    struct Shape {
        Corner fixed = Corner::topLeft;
        QSize floor;
        Mark mark = Mark::diagonals;
        int side = 22;
        std::string anchor;
    };

    ResizeGrip(Shape shape, std::function<void(QSize)> ended, QWidget* parent);

    // The window's frame while the grip is dragged from `startMouse` to `mouse` (screen coordinates, y down).
    static QRect resizedFrame(QRect startFrame, QPointF startMouse, QPointF mouse, QSize floor, Corner fixed);

    QSize sizeHint() const override { return {shape_.side, shape_.side}; }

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

    Shape shape_;
    std::function<void(QSize)> ended_;
    std::shared_ptr<WindowHandle> handle_ = std::make_shared<WindowHandle>();
    std::optional<QPointF> press_;  // where the drag began, in screen coordinates
    std::optional<Start> start_;    // set at the drag's first step, kept until its end
};

}  // namespace tolvex
