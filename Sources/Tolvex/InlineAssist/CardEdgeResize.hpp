#pragma once

#include <QPointF>
#include <QRect>

#include <functional>
#include <optional>

#include "Kit/Base/PointerGesture.hpp"

namespace tolvex {

// Resizes the grammar card's window by a band along its edges, as a window manager's frame would for a window
// without one: the edges under the pointer follow it, the others stay, and the size never goes below `minSize`.
// The release ends the resize and reports the window size. Owned by the widget that fills the window; install it
// after any drag that moves the window, so that it sees the presses on the band first.
class CardEdgeResize : public PointerGesture {
    Q_OBJECT

public:
    static constexpr int band = 4;

    CardEdgeResize(QWidget& target, QSize minSize, std::function<void(QSize)> ended);

    // The edges whose band holds `point` in a widget of `size`; none inside.
    static Qt::Edges edgesAt(QSize size, QPoint point);
    // The frame after the pointer travelled by `travel` with `edges` held.
    static QRect resizedFrame(QRect startFrame, Qt::Edges edges, QPointF travel, QSize minSize);

private:
    struct Start {
        Qt::Edges edges;
        QPointF mouse;
        QRect frame;
    };

    bool pressed(const QMouseEvent& event) override;
    bool moved(const QMouseEvent& event) override;
    bool released() override;

    QSize minSize_;
    std::function<void(QSize)> ended_;
    std::optional<Start> start_;  // from a press on the band to its release
};

}  // namespace tolvex
