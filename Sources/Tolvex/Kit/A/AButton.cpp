/*
 * Maps an AButtonStyle to the values the capsule base class asks for through its virtual methods:
 * colours, opacity, size and label weight. They are computed from the style on request, so
 * changing it takes only a new layout and repaint.
 */
#include "Kit/A/AButton.hpp"

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"

namespace tolvex {

AButton::AButton(CapsuleLabel label, AButtonStyle style, QWidget* parent) : ACapsuleButton(parent), style_(style) {
    // An icon-only button is named by its tooltip or by its caller.
    kit::readAs(staticMetaObject, {.role = QAccessible::Button});
    setLabel(std::move(label));
    applySizePolicy();
}

AButton::AButton(const std::string& title, AButtonStyle style, QWidget* parent)
    : AButton(CapsuleLabel{{}, title}, style, parent) {}

void AButton::setButtonStyle(AButtonStyle style) {
    style_ = style;
    applySizePolicy();
    // A new kind or size can change the capsule's measures and the label's weight, so the layout
    // must ask for the size again.
    updateGeometry();
    update();
}

void AButton::applySizePolicy() {
    // Full width stretches to the container; otherwise the button hugs its label and may only shrink.
    setSizePolicy(style_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

DynColor AButton::labelColour(AButtonStyle::Kind kind) {
    switch (kind) {
        case AButtonStyle::Kind::primary:
            return A::onAccent;
        case AButtonStyle::Kind::secondary:
            return A::fg;
        case AButtonStyle::Kind::danger:
            return A::dangerText;
        case AButtonStyle::Kind::sel:
            return A::accent;
    }
    return A::fg;
}

DynColor AButton::fillColour(AButtonStyle::Kind kind) {
    switch (kind) {
        case AButtonStyle::Kind::primary:
            return A::accent;
        case AButtonStyle::Kind::secondary:
        // Danger shares the secondary fill; only its label colour sets it apart.
        case AButtonStyle::Kind::danger:
            return A::soft2;
        case AButtonStyle::Kind::sel:
            return A::sel;
    }
    return A::soft2;
}

double AButton::opacity() const {
    // Tested before isDown(), so a disabled button never shows the pressed look.
    if (!isEnabled()) return kit::metrics::aDisabledOpacity;
    return isDown() ? kit::metrics::aPressedOpacity : 1;
}

const kit::metrics::CapsuleSize& AButton::capsuleSize() const {
    // The size's enum order is the table index: s is 0, m is 1, l is 2. Reordering one requires
    // reordering the other.
    const auto index = static_cast<int>(style_.size);
    return style_.kind == AButtonStyle::Kind::primary ? kit::metrics::aButtonPrimary[index]
                                                      : kit::metrics::aButtonOther[index];
}

kit::FontWeight AButton::labelWeight() const {
    return style_.kind == AButtonStyle::Kind::primary ? kit::FontWeight::semibold : kit::FontWeight::medium;
}

}  // namespace tolvex
