#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class QPainter;
class QRect;

namespace tolvex::kit {

// The shadow paintSoftShadow casts under a rounded rectangle, for a shape that changes size often and is painted
// often, such as a panel over the window: drawn from one small rendering, kept for the screen's pixel ratio, with
// the corners as rendered and the edges and the inside stretched from their middle line. Shapes lie on whole points,
// as do the offset and the blur.
class SoftShadowTile {
public:
    SoftShadowTile(double radius, QColor colour, int blur, QPoint offset);

    // Paints the shadow of `shape` as paintSoftShadow would, only its pieces that reach into `area` (the part being
    // painted); a shape smaller than the rendering's corners is painted by paintSoftShadow itself.
    void paint(QPainter& painter, const QRect& shape, const QRect& area);

private:
    void render(int scale);

    double radius_;
    QColor colour_;
    int blur_;
    QPoint offset_;
    int margin_;  // how far beyond the shape the shadow reaches
    int corner_;  // from the shape's edge to the middle line inwards
    QImage tile_;
    QColor inside_;  // the rendering's middle pixel, which the whole inside shows
    int scale_ = 0;  // device pixels per point of the rendering
};

}  // namespace tolvex::kit
