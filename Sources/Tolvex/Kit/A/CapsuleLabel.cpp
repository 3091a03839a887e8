/*
 * Measures and paints an icon and a title as one centred group. paint starts from width, so both
 * must count the icon, the gap and the text alike.
 */
#include "Kit/A/CapsuleLabel.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "Kit/A/AIcon.hpp"
#include "Kit/Style/Metrics.hpp"

namespace tolvex {

namespace {

// The font must be sized in pixels: pixelSize() is -1 for one sized in points.
double iconSide(const QFont& font) { return font.pixelSize() + kit::metrics::labelIconGrowth; }

}  // namespace

double CapsuleLabel::width(const QFont& font) const {
    const double text = title.empty() ? 0 : QFontMetricsF(font).horizontalAdvance(QString::fromStdString(title));
    if (icon.empty()) return text;
    return iconSide(font) + (title.empty() ? 0 : kit::metrics::labelIconGap + text);
}

void CapsuleLabel::paint(QPainter& painter, const QRectF& frame, const QFont& font, const QColor& colour) const {
    const double natural = width(font);
    // A label of 80 in a frame of 100 starts 10 in; one of 120 uses the full 100 and starts at the
    // left edge.
    const double used = std::min(natural, frame.width());
    double x = frame.left() + (frame.width() - used) / 2;
    if (!icon.empty()) {
        const double side = iconSide(font);
        AIcon::paint(painter, QRectF(x, frame.center().y() - side / 2, side, side), icon, kit::metrics::labelIconWeight,
                     colour);
        x += side + kit::metrics::labelIconGap;
    }
    if (title.empty()) return;
    // Runs from after the icon to the group's right edge, and is 0 wide when the icon has used it
    // up.
    const QRectF room(x, frame.top(), std::max(0.0, frame.left() + (frame.width() + used) / 2 - x), frame.height());
    const QFontMetricsF metrics(font);
    // The half pixel keeps rounding from eliding a title that just fits.
    const QString shown = metrics.elidedText(QString::fromStdString(title), Qt::ElideRight, room.width() + 0.5);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

}  // namespace tolvex
