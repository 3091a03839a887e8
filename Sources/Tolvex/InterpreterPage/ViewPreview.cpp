/*
 * Paints a miniature of one view kind with plain shapes, measured from the width at each paint, so
 * it follows a resize without keeping any geometry.
 */
#include "InterpreterPage/ViewPreview.hpp"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

constexpr double backdropRadius = 10;

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

QColor ink(double opacity) {
    QColor colour(18, 17, 25);
    colour.setAlphaF(float(opacity));
    return colour;
}

void capsule(QPainter& painter, double x, double y, double width, double height, const QColor& colour) {
    // The callers subtract fixed amounts from the width, so a narrow widget can ask for less than
    // nothing: at width 40, w - 50 is -10 and becomes 0.
    kit::fillRounded(painter, QRectF(x, y, std::max(width, 0.0), height), height / 2, colour);
}

}  // namespace

ViewPreview::ViewPreview(InterpreterViews::Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setFixedHeight(drawnHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kit::followTheme(this);
}

void ViewPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind_ == InterpreterViews::Kind::window)
        paintWindow(painter, width());
    else
        paintTeleprompter(painter, width(), drawnHeight);
}

void ViewPreview::paintWindow(QPainter& painter, double w) const {
    kit::fillRounded(painter, QRectF(0, 0, w, drawnHeight), backdropRadius, ink(0.6));
    // At width 160 the three lines are 110, 126 and 80 wide.
    capsule(painter, 10, 12, w - 50, 5, white(0.2));
    capsule(painter, 10, 24, w - 34, 7, kit::resolve(A::accent, this));
    capsule(painter, 10, 37, w - 80, 5, white(0.2));
}

void ViewPreview::paintTeleprompter(QPainter& painter, double w, double h) const {
    QLinearGradient wash(0, 0, 0, h);
    wash.setColorAt(0, QColor(43, 51, 69));
    wash.setColorAt(1, QColor(38, 53, 48));
    painter.fillPath(kit::roundedPath(QRectF(0, 0, w, h), backdropRadius), wash);
    // Sides go by share of the width, heights are fixed: at 200 by 50 the panel starts at x 38, is
    // 124 wide and reaches from y 19 to 43, with the text line from x 46, 84 wide.
    kit::fillRounded(painter, QRectF(0.19 * w, h - 31, 0.62 * w, 24), 6, ink(0.88));
    capsule(painter, 0.19 * w + 8, h - 21, 0.42 * w, 5, white(0.85));
}

}  // namespace tolvex
