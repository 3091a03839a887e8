#include "InlineAssist/CardEdgeResize.hpp"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tolvex {

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

CardEdgeResize::CardEdgeResize(QWidget& target, QSize minSize, std::function<void(QSize)> ended)
    : PointerGesture(target), minSize_(minSize), ended_(std::move(ended)) {
    target.setMouseTracking(true);
}

Qt::Edges CardEdgeResize::edgesAt(QSize size, QPoint point) {
    Qt::Edges edges;
    if (point.x() < band) edges |= Qt::LeftEdge;
    if (point.x() >= size.width() - band) edges |= Qt::RightEdge;
    if (point.y() < band) edges |= Qt::TopEdge;
    if (point.y() >= size.height() - band) edges |= Qt::BottomEdge;
    return edges;
}

QRect CardEdgeResize::resizedFrame(QRect startFrame, Qt::Edges edges, QPointF travel, QSize minSize) {
    const QPoint step = rounded(travel);
    const int dx = step.x();
    const int dy = step.y();
    QRect frame = startFrame;
    if (edges & Qt::LeftEdge) frame.setLeft(std::min(startFrame.left() + dx, startFrame.right() + 1 - minSize.width()));
    if (edges & Qt::RightEdge) frame.setWidth(std::max(startFrame.width() + dx, minSize.width()));
    if (edges & Qt::TopEdge) frame.setTop(std::min(startFrame.top() + dy, startFrame.bottom() + 1 - minSize.height()));
    if (edges & Qt::BottomEdge) frame.setHeight(std::max(startFrame.height() + dy, minSize.height()));
    return frame;
}

bool CardEdgeResize::pressed(const QMouseEvent& event) {
    const Qt::Edges edges = edgesAt(target_.size(), event.position().toPoint());
    if (event.button() != Qt::LeftButton || !edges) return false;
    start_ = Start{edges, event.globalPosition(), target_.window()->geometry()};
    return true;
}

bool CardEdgeResize::moved(const QMouseEvent& event) {
    if (!start_) {
        // Hovering: the band shows which way it resizes.
        const Qt::Edges edges = edgesAt(target_.size(), event.position().toPoint());
        if (edges) {
            target_.setCursor(cursorFor(edges));
        } else {
            target_.unsetCursor();
        }
        return false;
    }
    const QPointF travel = event.globalPosition() - start_->mouse;
    target_.window()->setGeometry(resizedFrame(start_->frame, start_->edges, travel, minSize_));
    return true;
}

bool CardEdgeResize::released() {
    if (!start_) return false;
    start_.reset();
    if (ended_) ended_(target_.window()->size());
    return true;
}

}  // namespace tolvex
