#pragma once

#include <QFont>
#include <QRectF>

#include <string>

class QColor;
class QPainter;

namespace tolvex {

// The label of a capsule button or chip: a text, a named icon before it, or both. The icon is a little larger than
// the text and stroked in the same colour; the text keeps to one line and elides at its tail.
struct CapsuleLabel {
    std::string icon;
    std::string title;

    // The label's natural width in `font`.
    double width(const QFont& font) const;
    // Paints the label centred in `frame`, elided when the frame is narrower than the label.
    void paint(QPainter& painter, const QRectF& frame, const QFont& font, const QColor& colour) const;
};

}  // namespace tolvex
