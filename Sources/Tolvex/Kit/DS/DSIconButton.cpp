/*
 * Draws a square button with one centred symbol, its colours picked from the active flag, the
 * press and the hover amount at each paint. The size in the style sets both the widget's side,
 * through sizeHint, and the symbol's side, through symbolSize.
 */
#include "Kit/DS/DSIconButton.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

DSIconButton::DSIconButton(DSIconButtonStyle style, std::string symbol, QWidget* parent)
    : DSHoverButton(true, kit::metrics::dsHoverSeconds, parent), style_(style), symbol_(std::move(symbol)) {
    kit::readAs(staticMetaObject, {.role = QAccessible::Button});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DSIconButton::setButtonStyle(DSIconButtonStyle style) {
    style_ = style;
    updateGeometry();
    update();
}

double DSIconButton::symbolSize() const { return style_.size <= kit::metrics::dsIconButtonSmallSide ? 13 : 14; }

QSize DSIconButton::sizeHint() const {
    // Rounds to the nearest pixel, while symbolSize compares the unrounded value: a size of 28.4
    // makes a side of 28 but a symbol of 14.
    const int side = static_cast<int>(std::lround(style_.size));
    return {side, side};
}

void DSIconButton::paintEvent(QPaintEvent*) {
    using F = SkinField;
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };
    const double hover = hoverAmount();
    QColor text = colour(F::accent);
    QColor fill = colour(F::accentSoft);
    if (!style_.active) {
        text = kit::mixed(colour(F::muted), colour(F::fg), hover);
        const QColor clear = colour(DynColor::srgb(0, 0));
        // A press goes to the full sunken fill at once, without waiting for the hover fade.
        fill = isDown() ? colour(F::sunken) : kit::mixed(clear, colour(F::sunken), hover);
    }

    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : kit::metrics::dsDisabledOpacity);
    const QRectF frame(rect());
    const double radius = kit::metrics::dsRadius(kit::metrics::dsButtonGraphiteRadius);
    RoundedGround::paint(painter, frame, fill, std::nullopt, radius, 1);
    const double side = symbolSize();
    // In a 28 by 28 button a symbol of 13 starts at 14 - 6.5 = 7.5 on both axes.
    const QRectF square(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    kit::Symbols::paint(painter, square, symbol_, kit::metrics::dsSymbolWeight, text);
    kit::paintFocusRing(painter, this, frame, radius);
}

}  // namespace tolvex
