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

// A square shape whose corners leave one straight line between them, with the margin around it.
void SoftShadowTile::render(int scale) {
    const int shape = 2 * corner_ + 1;
    const int side = 2 * margin_ + shape;
    tile_ = QImage(side * scale, side * scale, QImage::Format_ARGB32_Premultiplied);
    tile_.setDevicePixelRatio(scale);
    tile_.fill(Qt::transparent);
    QPainter painter(&tile_);
    paintSoftShadow(painter, QRectF(margin_, margin_, shape, shape), radius_, colour_, blur_, QPointF(0, 0));
    painter.end();
    const int middle = (margin_ + corner_) * scale;
    inside_ = tile_.pixelColor(middle, middle);
    scale_ = scale;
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
    // Each axis in three pieces: a corner, the middle line stretched, the other corner.
    const int side = margin_ + corner_;
    const int sourceStarts[] = {0, side, side + 1};
    const int sourceLengths[] = {side, 1, side};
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
            // The inside is one pixel of the rendering everywhere: filled, not stretched, which costs a scaled
            // drawing of the whole panel's size at every paint beneath it.
            if (column == 1 && row == 1) {
                painter.fillRect(target, inside_);
                continue;
            }
            const QRectF source(sourceStarts[column] * scale, sourceStarts[row] * scale, sourceLengths[column] * scale,
                                sourceLengths[row] * scale);
            painter.drawImage(QRectF(target), tile_, source);
        }
    }
    painter.restore();
}

}  // namespace tolvex::kit
