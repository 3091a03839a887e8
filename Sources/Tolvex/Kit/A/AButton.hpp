#pragma once

#include "Kit/A/ACapsuleButton.hpp"
#include "Kit/A/CapsuleLabel.hpp"
#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// The look of the A family's text buttons: a capsule of a kind and a size, as wide as its label or as its container.
struct AButtonStyle {
    enum class Kind { primary, secondary, danger, sel };
    enum class Size { s, m, l };

    Kind kind = Kind::secondary;
    Size size = Size::m;
    bool fullWidth = false;

    bool operator==(const AButtonStyle&) const = default;
};

// A capsule button in an AButtonStyle: primary ones are larger and semibold. Disabled it draws at 0.4, pressed at
// 0.85; there is no hover look.
class AButton : public ACapsuleButton {
    Q_OBJECT

public:
    AButton(CapsuleLabel label, AButtonStyle style, QWidget* parent = nullptr);
    AButton(const std::string& title, AButtonStyle style, QWidget* parent = nullptr);

    const AButtonStyle& buttonStyle() const { return style_; }
    void setButtonStyle(AButtonStyle style);

    // The colours of a kind: its label and its fill.
    static DynColor labelColour(AButtonStyle::Kind kind);
    static DynColor fillColour(AButtonStyle::Kind kind);
    double opacity() const override;

protected:
    const kit::metrics::CapsuleSize& capsuleSize() const override;
    kit::FontWeight labelWeight() const override;
    std::optional<DynColor> capsuleFill() const override { return fillColour(style_.kind); }
    DynColor labelTint() const override { return labelColour(style_.kind); }

private:
    void applySizePolicy();

    AButtonStyle style_;
};

}  // namespace tolvex
