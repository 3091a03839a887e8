#include "Kit/A/AIconButton.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

AIconButton::AIconButton(std::string icon, double iconSize, AIconButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), iconSize_(iconSize), style_(style) {
    kit::readAs(staticMetaObject, {.role = QAccessible::Button});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

void AIconButton::setButtonStyle(AIconButtonStyle style) {
    style_ = style;
    updateGeometry();
    update();
}

void AIconButton::setIconName(std::string icon) {
    icon_ = std::move(icon);
    update();
}

void AIconButton::setIconSize(double size) {
    iconSize_ = size;
    update();
}

DynColor AIconButton::iconColour(const AIconButtonStyle& style) {
    if (style.on) return A::accent;
    return style.ghost ? A::muted : A::fg;
}

std::optional<DynColor> AIconButton::circleFill(const AIconButtonStyle& style, bool pressed) {
    if (style.on) return A::sel;
    if (style.ghost && !pressed) return std::nullopt;
    return A::soft;
}

QSize AIconButton::sizeHint() const {
    const int side = int(std::ceil(style_.size));
    return {side, side};
}

QRectF AIconButton::circle() const {
    const QRectF area(rect());
    return {area.center().x() - style_.size / 2, area.center().y() - style_.size / 2, style_.size, style_.size};
}

bool AIconButton::hitButton(const QPoint& position) const {
    return kit::roundedPath(circle(), kit::metrics::capsule).contains(QPointF(position));
}

void AIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : kit::metrics::aDisabledOpacity);
    const QRectF shape = circle();
    if (const auto fill = circleFill(style_, isDown())) {
        kit::fillRounded(painter, shape, kit::metrics::capsule, kit::resolve(*fill, this));
    }
    const QRectF frame(shape.center().x() - iconSize_ / 2, shape.center().y() - iconSize_ / 2, iconSize_, iconSize_);
    AIcon::paint(painter, frame, icon_, kit::metrics::labelIconWeight, kit::resolve(iconColour(style_), this));
    kit::paintFocusRing(painter, this, shape, kit::metrics::capsule);
}

}  // namespace tolvex
