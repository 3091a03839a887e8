/*
 * Draws a key's text centred on a rounded ground. The constructor settles the font that the size
 * hint then measures with, and each paint resolves its colours anew.
 */
#include "Kit/Text/Kbd.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"

namespace tolvex {

namespace m = kit::metrics;

Kbd::Kbd(std::string text, QWidget* parent) : QWidget(parent), text_(QString::fromStdString(text)) {
    setFont(kit::font(m::kbdFont, kit::FontWeight::regular, kit::FontDesign::monospaced));
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

QSize Kbd::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The advance is rounded up before the padding goes on both sides: a text 7.2 wide gives 8 + 2
    // × 4 = 16, which the minimum then raises to 20, so a single letter still gets a square cap.
    const double width = std::ceil(metrics.horizontalAdvance(text_)) + 2 * m::kbdPadding;
    return QSizeF(std::max(width, m::kbdMinimum), std::max(std::ceil(metrics.height()), m::kbdMinimum)).toSize();
}

void Kbd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    RoundedGround::paint(painter, QRectF(rect()), kit::resolve(SkinField::sunken, this),
                         kit::resolve(SkinField::line, this), m::kbdRadius(), m::borderedLineWidth);
    painter.setPen(kit::resolve(SkinField::muted, this));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace tolvex
