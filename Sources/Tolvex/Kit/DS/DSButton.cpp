/*
 * Paints and measures a push button from two lookups: buttonMeasures gives the font, spacing,
 * padding and height of a size, and look gives the colours of a variant. applyStyle turns the
 * style into a font and a size policy, and the size hints then measure with that font. paintEvent
 * reads the hover amount and the pressed state afresh each time, so a setter needs no more than
 * new values, a new layout and a repaint.
 */
#include "Kit/DS/DSButton.hpp"

#include <QPainter>

#include <algorithm>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

using F = SkinField;

const kit::metrics::DSMeasures& buttonMeasures(DSSize size) {
    return size == DSSize::sm ? kit::metrics::dsButtonSm : kit::metrics::dsButtonMd;
}

const DynColor clear = DynColor::srgb(0, 0);
// White reads on the deep light-appearance red; the dark appearance's red is light, so its label is a dark ink.
const DynColor destructiveLabel = DynColor(SkinTone{0xFFFFFF, 0x2A0509});

// The stand-in for a brightness filter over the whole button: the step added to each channel, clamped.
QColor brightened(const QColor& colour, double step) {
    // QColor::fromRgbF takes channels from 0 to 1: a step of 0.1 turns 0.95 into 1, not 1.05.
    // Alpha is left alone.
    const auto channel = [step](double value) { return static_cast<float>(std::clamp(value + step, 0.0, 1.0)); };
    return QColor::fromRgbF(channel(colour.redF()), channel(colour.greenF()), channel(colour.blueF()),
                            static_cast<float>(colour.alphaF()));
}

// look gives these two variants one fill for every state, so brightness alone shows hover and
// press on them.
bool brightens(DSVariant variant) { return variant == DSVariant::primary || variant == DSVariant::destructive; }

}  // namespace

DSButton::Look DSButton::look(DSVariant variant) {
    switch (variant) {
        case DSVariant::primary:
            return {F::onAccent, F::onAccent, F::accent, F::accent, F::accent, false};
        case DSVariant::secondary:
            return {F::fg, F::fg, F::surface, F::sunken, F::sunken, true};
        case DSVariant::ghost:
            return {F::muted, F::fg, clear, F::sunken, clear, false};
        case DSVariant::danger:
            return {F::muted, F::dangerText, clear, DynColor(F::dangerText).opacity(0.1), clear, false};
        case DSVariant::soft:
            return {F::accent, F::accent, F::accentSoft, DynColor(F::accent).opacity(0.2), F::accentSoft, false};
        case DSVariant::destructive:
            return {destructiveLabel, destructiveLabel, F::dangerText, F::dangerText, F::dangerText, false};
    }
    return look(DSVariant::secondary);
}

DSButton::DSButton(DSButtonStyle style, std::string title, std::string symbol, QWidget* parent)
    : DSHoverButton(true, kit::metrics::dsHoverSeconds, parent),
      style_(style),
      title_(QString::fromStdString(title)),
      symbol_(std::move(symbol)) {
    setAccessibleName(title_);
    applyStyle();
}

void DSButton::setButtonStyle(DSButtonStyle style) {
    style_ = style;
    applyStyle();
}

void DSButton::setLabel(std::string title, std::string symbol) {
    title_ = QString::fromStdString(title);
    symbol_ = std::move(symbol);
    setAccessibleName(title_);
    updateGeometry();
    update();
}

void DSButton::applyStyle() {
    // The font comes before updateGeometry because both size hints measure with font().
    setFont(kit::font(buttonMeasures(style_.size).font, kit::FontWeight::medium));
    // The width comes from the label unless the button stretches over what it is offered.
    setSizePolicy(style_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QSize DSButton::sizeHint() const {
    const auto& m = buttonMeasures(style_.size);
    const auto label = DSLabelStyle{m.spacing}.size(font(), symbol_, title_);
    // The label's size is already whole, so the cast can only drop a fraction of the padding: a
    // label of 50 with padding 12.3 makes 74.6, so 74.
    return {static_cast<int>(label.width() + 2 * m.padding), static_cast<int>(m.height)};
}

QSize DSButton::minimumSizeHint() const {
    const auto& m = buttonMeasures(style_.size);
    // An ellipsis in the title's place gives the narrowest width; between it and sizeHint the
    // title is elided when painted.
    const auto label = DSLabelStyle{m.spacing}.size(font(), symbol_, QStringLiteral("…"));
    return {static_cast<int>(label.width() + 2 * m.padding), static_cast<int>(m.height)};
}

void DSButton::paintEvent(QPaintEvent*) {
    const auto& m = buttonMeasures(style_.size);
    const auto colours = look(style_.variant);
    const double hover = hoverAmount();
    const bool pressed = isDown();
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };

    QColor text = kit::mixed(colour(colours.text), colour(colours.hoveredText), hover);
    // A press shows pressedFill only as far as hover has not faded in: at hover 1 the mix ends on
    // hoveredFill, and at 0, as with a key press away from the pointer, pressedFill shows whole.
    const QColor resting = colour(pressed ? colours.pressedFill : colours.fill);
    QColor fill = kit::mixed(resting, colour(colours.hoveredFill), hover);
    if (brightens(style_.variant)) {
        // The pressed step replaces the hover step instead of adding to it, and applies in full at
        // once; the hover step grows with the fade.
        const double step = pressed ? kit::metrics::dsPressedBrightness : kit::metrics::dsHoveredBrightness * hover;
        text = brightened(text, step);
        fill = brightened(fill, step);
    }

    QPainter painter(this);
    // Set before anything is drawn, so shadow, ground and label of a disabled button fade alike.
    painter.setOpacity(isEnabled() ? 1.0 : kit::metrics::dsDisabledOpacity);
    const QRectF frame(rect());
    const Skin skin = Skins::current();
    const double radius = kit::metrics::dsRadius(kit::metrics::dsButtonGraphiteRadius);
    if (brightens(style_.variant)) {
        // The shadow stays inside the button's own rectangle: a widget paints nowhere else.
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(skin == Skin::aurora ? 0.18f : 0.12f);
        kit::paintSoftShadow(painter, frame, radius, shadow, skin == Skin::aurora ? 4 : 1, QPointF(0, 1));
    }
    std::optional<QColor> border;
    if (colours.bordered) border = colour(F::line);
    RoundedGround::paint(painter, frame, fill, border, radius, 1);

    painter.setFont(font());
    // Takes off the padding that sizeHint added, so at the hinted width the title normally has its
    // full room.
    DSLabelStyle{m.spacing}.paint(painter, frame.adjusted(m.padding, 0, -m.padding, 0), Qt::AlignHCenter,
                                  layoutDirection(), symbol_, title_, text);
    kit::paintFocusRing(painter, this, frame, radius);
}

}  // namespace tolvex
