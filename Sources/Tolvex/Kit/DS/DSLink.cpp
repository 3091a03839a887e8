/*
 * Draws a text link through DSLabelStyle, with the same spacing for measuring and painting so both
 * widths agree. Hover and press show only as the painter's opacity, chosen at each paint.
 */
#include "Kit/DS/DSLink.hpp"

#include <QPainter>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"

namespace tolvex {

// The base is told to set the hover flag even while disabled and to skip the fade, so hovered()
// suits a plain switch of opacity.
DSLink::DSLink(DSLinkStyle style, std::string title, std::string symbol, QWidget* parent)
    : DSHoverButton(false, 0, parent),
      style_(style),
      title_(QString::fromStdString(title)),
      symbol_(std::move(symbol)) {
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void DSLink::setTitle(const std::string& title) {
    title_ = QString::fromStdString(title);
    setAccessibleName(title_);
    updateGeometry();
    update();
}

QSize DSLink::sizeHint() const {
    return DSLabelStyle{kit::metrics::dsLinkSpacing}.size(font(), symbol_, title_).toSize();
}

QSize DSLink::minimumSizeHint() const {
    return DSLabelStyle{kit::metrics::dsLinkSpacing}.size(font(), symbol_, QStringLiteral("…")).toSize();
}

void DSLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    double opacity = 1.0;
    // Pressed is tested first, since the pointer is usually over the link then too.
    if (isDown()) {
        opacity = kit::metrics::dsLinkPressedOpacity;
    } else if (hovered()) {
        opacity = kit::metrics::dsLinkHoveredOpacity;
    }
    painter.setOpacity(opacity);
    painter.setFont(font());
    DSLabelStyle{kit::metrics::dsLinkSpacing}.paint(painter, QRectF(rect()), Qt::AlignLeading, layoutDirection(),
                                                    symbol_, title_, kit::resolve(style_.color, this));
    // Uses the graphite radius in each skin, without dsRadius.
    kit::paintFocusRing(painter, this, QRectF(rect()), kit::metrics::dsButtonGraphiteRadius);
}

}  // namespace tolvex
