#include "Kit/Style/Shapes.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvex::kit {

double cardCornerRadius(Skin skin) {
    switch (skin) {
        case Skin::aurora:
            return 16;
        case Skin::indigo:
            return 14;
        case Skin::graphite:
            return 8;
    }
    return 16;
}

double clampedRadius(const QRectF& rect, double radius) {
    return std::max(0.0, std::min(std::min(rect.width(), rect.height()) * 0.5, radius));
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = clampedRadius(rect, radius);
    path.addRoundedRect(rect, r, r);
    return path;
}

BorderLine borderLine(const QRectF& rect, double radius, double width) {
    const double inset = width * 0.5;
    return {rect.adjusted(inset, inset, -inset, -inset), std::max(clampedRadius(rect, radius) - inset, 0.0)};
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(rect, radius), fill);
    painter.restore();
}

void strokeRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width) {
    const auto line = borderLine(rect, radius, width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.addRoundedRect(line.rect, line.radius, line.radius);
    painter.drawPath(path);
    painter.restore();
}

void paintSoftShadow(QPainter& painter, const QRectF& shape, double radius, const QColor& colour, double blur,
                     QPointF offset) {
    // Layers that grow outwards, each a share of the colour: they add up to the full colour under the shape and
    // fall off evenly to nothing at `blur` beyond it.
    const int steps = std::max(1, static_cast<int>(std::ceil(blur)));
    QColor layer = colour;
    layer.setAlphaF(1 - std::pow(1 - colour.alphaF(), 1.0 / (steps + 1)));
    const QRectF moved = shape.translated(offset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int step = steps; step >= 0; --step) {
        const double grow = blur * step / steps;
        painter.fillPath(roundedPath(moved.adjusted(-grow, -grow, grow, grow), radius + grow), layer);
    }
    painter.restore();
}

}  // namespace tolvex::kit
