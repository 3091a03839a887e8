#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include "App/Skin.hpp"

class QPainter;

// The kit's one rounded shape: circular corners with the radius clamped to half the shorter side, a border
// stroked wholly inside the shape, and the soft shadow under cards.
namespace tolvex::kit {

// The corner radius a rect can take: at most half its shorter side, never below 0.
// The corner radius of a card in the skin: 16 in aurora, 14 in indigo, 8 in graphite.
double cardCornerRadius(Skin skin);
double clampedRadius(const QRectF& rect, double radius);
QPainterPath roundedPath(const QRectF& rect, double radius);

// Where a border of `width` goes on a shape of `rect` and `radius`: the rect inset by width / 2, with the clamped
// radius less width / 2, at least 0.
struct BorderLine {
    QRectF rect;
    double radius = 0;
};
BorderLine borderLine(const QRectF& rect, double radius, double width);

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill);
void strokeRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width);

// A shadow that fades out over `blur` pixels around the shape moved by `offset`; full `colour` under the shape.
void paintSoftShadow(QPainter& painter, const QRectF& shape, double radius, const QColor& colour, double blur,
                     QPointF offset);

}  // namespace tolvex::kit
