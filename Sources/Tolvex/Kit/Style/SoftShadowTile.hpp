#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>

class QImage;
class QPainter;
class QRect;

namespace tolvex::kit {

// The shadow paintSoftShadow casts under a rounded rectangle, for a shape that changes size often and is painted
// often, such as a panel over the window: drawn from one small rendering, kept for the screen's pixel ratio, with
// the corners as rendered, the edges repeated from their middle line and the inside filled. Shapes lie on whole points,
// as do the offset and the blur.
class SoftShadowTile {
public:
    SoftShadowTile(double radius, QColor colour, int blur, QPoint offset);

    // Paints the shadow of `shape` as paintSoftShadow would, only its pieces that reach into `area` (the part being
    // painted); a shape smaller than the rendering's corners is painted by paintSoftShadow itself.
    void paint(QPainter& painter, const QRect& shape, const QRect& area);

private:
    void render(int scale);
    QPixmap piece(const QImage& rendering, int column, int row) const;

    double radius_;
    QColor colour_;
    int blur_;
    QPoint offset_;
    int margin_;  // how far beyond the shape the shadow reaches
    int corner_;  // from the shape's edge to the middle line inwards
    // The rendering's corners and its edges' middle lines, each line repeated along its edge: stretched, a line would
    // cost a scaled drawing of the edge's whole length at every paint.
    QPixmap pieces_[3][3];  // by column and row; the inside is filled
    QColor inside_;         // the rendering's middle pixel, which the whole inside shows
    int scale_ = 0;         // device pixels per point of the rendering
};

}  // namespace tolvex::kit
