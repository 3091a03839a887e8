/*
 * Paints the window's flat ground and then two glows over it, each centred on a corner of the
 * widget and faded out by a radial gradient stretched into an ellipse.
 */
#include "Kit/A/ABackground.hpp"

#include <QPainter>
#include <QRadialGradient>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"

namespace tolvex {

namespace {

// A radial glow from `colour` at `corner` to nothing at `radius`, squeezed vertically by `scaleY` about the corner.
void glow(QPainter& painter, QPointF corner, double radius, double scaleY, const QColor& colour, const QRectF& area) {
    if (colour.alpha() == 0) return;
    QColor clear = colour;
    // Same colour with zero alpha, so only the opacity falls along the radius; beyond it the
    // gradient stays clear.
    clear.setAlpha(0);
    QRadialGradient gradient(QPointF(0, 0), radius);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, clear);
    painter.save();
    painter.translate(corner);
    painter.scale(1, scaleY);
    // The area is mapped back through the shift and scale so the fill still covers the widget:
    // with scaleY 0.5, a height of 600 becomes 1200 here.
    painter.fillRect(painter.worldTransform().inverted().mapRect(area), gradient);
    painter.restore();
}

}  // namespace

ABackground::ABackground(QWidget* parent) : QWidget(parent) { kit::followTheme(this); }

void ABackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(rect());
    painter.fillRect(area, kit::resolve(A::bg, this));
    glow(painter, area.topLeft(), kit::metrics::indigoGlowRadius, kit::metrics::indigoGlowScaleY,
         kit::resolve(A::glowIndigo, this), area);
    glow(painter, area.bottomRight(), kit::metrics::greenGlowRadius, kit::metrics::greenGlowScaleY,
         kit::resolve(A::glowGreen, this), area);
}

}  // namespace tolvex
