#include "Kit/A/AButton.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

const kit::metrics::CapsuleSize& metricsOf(const AButtonStyle& style) {
    const auto index = static_cast<int>(style.size);
    return style.kind == AButtonStyle::Kind::primary ? kit::metrics::aButtonPrimary[index]
                                                     : kit::metrics::aButtonOther[index];
}

}  // namespace

AButton::AButton(CapsuleLabel label, AButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), style_(style) {
    // An icon-only button is named by its tooltip or by its caller.
    kit::readAs(staticMetaObject, {.role = QAccessible::Button});
    setAccessibleName(QString::fromStdString(label_.title));
    applySizePolicy();
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

AButton::AButton(const std::string& title, AButtonStyle style, QWidget* parent)
    : AButton(CapsuleLabel{{}, title}, style, parent) {}

void AButton::setButtonStyle(AButtonStyle style) {
    style_ = style;
    applySizePolicy();
    updateGeometry();
    update();
}

void AButton::setLabel(CapsuleLabel label) {
    label_ = std::move(label);
    setAccessibleName(QString::fromStdString(label_.title));
    updateGeometry();
    update();
}

void AButton::applySizePolicy() {
    // Full width stretches to the container; otherwise the button hugs its label and may only shrink.
    setSizePolicy(style_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

DynColor AButton::labelColour(AButtonStyle::Kind kind) {
    switch (kind) {
        case AButtonStyle::Kind::primary: return A::onAccent;
        case AButtonStyle::Kind::secondary: return A::fg;
        case AButtonStyle::Kind::danger: return A::dangerText;
        case AButtonStyle::Kind::sel: return A::accent;
    }
    return A::fg;
}

DynColor AButton::fillColour(AButtonStyle::Kind kind) {
    switch (kind) {
        case AButtonStyle::Kind::primary: return A::accent;
        case AButtonStyle::Kind::secondary:
        case AButtonStyle::Kind::danger: return A::soft2;
        case AButtonStyle::Kind::sel: return A::sel;
    }
    return A::soft2;
}

double AButton::opacity() const {
    if (!isEnabled()) return kit::metrics::aDisabledOpacity;
    return isDown() ? kit::metrics::aPressedOpacity : 1;
}

QFont AButton::labelFont() const {
    const bool primary = style_.kind == AButtonStyle::Kind::primary;
    return kit::font(metricsOf(style_).fontSize, primary ? kit::FontWeight::semibold : kit::FontWeight::medium);
}

QSize AButton::sizeHint() const {
    const auto& metrics = metricsOf(style_);
    return {int(std::ceil(label_.width(labelFont()) + 2 * metrics.padding)), int(metrics.height)};
}

QSize AButton::minimumSizeHint() const {
    const auto& metrics = metricsOf(style_);
    return {int(2 * metrics.padding), int(metrics.height)};
}

bool AButton::hitButton(const QPoint& position) const {
    return kit::roundedPath(QRectF(rect()), kit::metrics::capsule).contains(QPointF(position));
}

void AButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF area(rect());
    kit::fillRounded(painter, area, kit::metrics::capsule, kit::resolve(fillColour(style_.kind), this));
    const double padding = metricsOf(style_).padding;
    label_.paint(painter, area.adjusted(padding, 0, -padding, 0), labelFont(),
                 kit::resolve(labelColour(style_.kind), this));
    kit::paintFocusRing(painter, this, area, kit::metrics::capsule);
}

}  // namespace tolvex
