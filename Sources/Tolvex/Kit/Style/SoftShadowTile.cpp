#include "Kit/Style/SoftShadowTile.hpp"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

#include "Kit/Style/Shapes.hpp"

namespace tolvex::kit {

SoftShadowTile::SoftShadowTile(double radius, QColor colour, int blur, QPoint offset)
    : radius_(radius),
      colour_(colour),
      blur_(blur),
      offset_(offset),
      // One more point each way for the smoothing of the edges.
      margin_(blur + 1),
      corner_(int(std::ceil(radius)) + 1) {}

// A square shape whose corners leave one straight line between them, with the margin around it, cut into its pieces.
void SoftShadowTile::render(int scale) {
    const int shape = 2 * corner_ + 1;
    const int side = 2 * margin_ + shape;
    QImage rendering(side * scale, side * scale, QImage::Format_ARGB32_Premultiplied);
    rendering.setDevicePixelRatio(scale);
    rendering.fill(Qt::transparent);
    QPainter painter(&rendering);
    paintSoftShadow(painter, QRectF(margin_, margin_, shape, shape), radius_, colour_, blur_, QPointF(0, 0));
    painter.end();
    const int middle = (margin_ + corner_) * scale;
    inside_ = rendering.pixelColor(middle, middle);
    scale_ = scale;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) pieces_[column][row] = piece(rendering, column, row);
}

// The rendering's piece in `column` and `row` of the three each axis falls into: a corner, the middle line, the other
// corner. The middle line across is repeated along 128 points: a repeat one pixel wide would be drawn a pixel at a
// time.
QPixmap SoftShadowTile::piece(const QImage& rendering, int column, int row) const {
    const int side = margin_ + corner_;
    const int starts[] = {0, side, side + 1};
    const int lengths[] = {side, 1, side};
    QImage cut =
        rendering.copy(starts[column] * scale_, starts[row] * scale_, lengths[column] * scale_, lengths[row] * scale_);
    if (column == 1) cut = cut.scaled(128 * scale_, cut.height());
    cut.setDevicePixelRatio(scale_);
    return QPixmap::fromImage(std::move(cut));
}

void SoftShadowTile::paint(QPainter& painter, const QRect& shape, const QRect& area) {
    const int least = 2 * corner_ + 1;
    if (shape.width() < least || shape.height() < least) {
        paintSoftShadow(painter, QRectF(shape), radius_, colour_, blur_, QPointF(offset_));
        return;
    }
    const int scale = std::max(1, int(std::ceil(painter.device() ? painter.device()->devicePixelRatio() : 1.0)));
    if (scale != scale_) render(scale);
    const QRect bounds = shape.translated(offset_).adjusted(-margin_, -margin_, margin_, margin_);
    const int side = margin_ + corner_;
    const int left[] = {bounds.left(), bounds.left() + side, bounds.right() + 1 - side};
    const int width[] = {side, bounds.width() - 2 * side, side};
    const int top[] = {bounds.top(), bounds.top() + side, bounds.bottom() + 1 - side};
    const int height[] = {side, bounds.height() - 2 * side, side};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            const QRect target(left[column], top[row], width[column], height[row]);
            if (!target.intersects(area)) continue;
            // The inside is one pixel of the rendering everywhere.
            if (column == 1 && row == 1)
                painter.fillRect(target, inside_);
            else
                painter.drawTiledPixmap(target, pieces_[column][row]);
        }
    }
    painter.restore();
}

}  // namespace tolvex::kit
