/*
 * Measures and paints a symbol and title pair, for other DS controls through DSLabelStyle and for
 * DSLabel itself. size and paint share the symbol's side and the gap rule, so a rect of the
 * measured size holds the whole pair. In a narrower one paint cuts the title first and keeps the
 * symbol.
 */
#include "Kit/DS/DSLabel.hpp"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

namespace {

// pixelSize() is -1 for a font set in points; QFontInfo then gives the pixel size actually used.
double symbolSide(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(); }

}  // namespace

QSizeF DSLabelStyle::size(const QFont& font, std::string_view symbol, const QString& title) const {
    const QFontMetricsF metrics(font);
    double width = metrics.horizontalAdvance(title);
    double height = metrics.height();
    if (!symbol.empty()) {
        const double side = symbolSide(font);
        width += side + (title.isEmpty() ? 0 : spacing);
        height = std::max(height, side);
    }
    // Rounded up so the title is not elided for a lost fraction: a symbol of 14, spacing 6 and a
    // title of 50.3 make 70.3, so 71.
    return {std::ceil(width), std::ceil(height)};
}

void DSLabelStyle::paint(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal, Qt::LayoutDirection direction,
                         std::string_view symbol, const QString& title, const QColor& colour) const {
    const QFont font = painter.font();
    const QFontMetricsF metrics(font);
    const double side = symbol.empty() ? 0 : symbolSide(font);
    const double gap = symbol.empty() || title.isEmpty() ? 0 : spacing;
    // Never negative, even in a rect narrower than the symbol and gap.
    const double textRoom = std::max(0.0, rect.width() - side - gap);
    const QString shown = metrics.elidedText(title, Qt::ElideRight, textRoom);
    const double width = std::min(rect.width(), side + gap + metrics.horizontalAdvance(shown));
    double left = horizontal & Qt::AlignHCenter ? rect.center().x() - width / 2 : rect.left();
    if (!(horizontal & Qt::AlignHCenter) && direction == Qt::RightToLeft) left = rect.right() - width;

    // In a right-to-left layout the symbol leads on the right.
    const bool rtl = direction == Qt::RightToLeft;
    // With a pair 70 wide at left 15, a symbol of 14 and a gap of 6, the symbol is at 15 and the
    // title at 35; right to left, the symbol is at 71 and the title at 15.
    const double symbolLeft = rtl ? left + width - side : left;
    const double textLeft = rtl ? left : left + side + gap;
    if (side > 0) {
        const QRectF frame(symbolLeft, rect.center().y() - side / 2, side, side);
        kit::Symbols::paint(painter, frame, symbol, kit::metrics::dsSymbolWeight, colour);
    }
    painter.setPen(colour);
    painter.drawText(QRectF(textLeft, rect.top(), width - side - gap, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

DSLabel::DSLabel(DSLabelStyle style, std::string title, std::string symbol, QWidget* parent)
    : QWidget(parent), style_(style), title_(QString::fromStdString(title)), symbol_(std::move(symbol)) {
    // Registered for the class, so the name function captures nothing and reads the title of the
    // label it is given.
    kit::readAs(staticMetaObject, {.role = QAccessible::StaticText, .name = [](const QWidget& label) {
                                       return static_cast<const DSLabel&>(label).title_;
                                   }});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    kit::followTheme(this);
}

QSize DSLabel::sizeHint() const { return style_.size(font(), symbol_, title_).toSize(); }

QSize DSLabel::minimumSizeHint() const { return style_.size(font(), symbol_, QStringLiteral("…")).toSize(); }

void DSLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    style_.paint(painter, QRectF(rect()), Qt::AlignLeading, layoutDirection(), symbol_, title_,
                 kit::resolve(kit::foregroundOf(this), this));
}

}  // namespace tolvex
