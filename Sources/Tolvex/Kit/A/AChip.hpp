#pragma once

#include "Kit/A/AButton.hpp"
#include "Kit/A/ACapsuleButton.hpp"
#include "Kit/A/CapsuleLabel.hpp"

namespace tolvex {

// A capsule chip around a label: soft, or sel when selected, or clear when ghost (ghost wins); selected labels are
// semibold, ghost ones muted. It has no pressed or disabled look; a click on the capsule reports `clicked`. Made
// checkable, it is a toggle to a screen reader, checked or not and never selected; made a choice, one of a row of
// radio buttons, checked and selected while it is selected; otherwise a plain button, whatever its look.
class AChip : public ACapsuleButton {
    Q_OBJECT

public:
    AChip(CapsuleLabel label, AButtonStyle::Size size, bool selected, bool ghost, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setGhost(bool ghost);
    // Makes the chip one of a row of choices to a reader.
    void readAsChoice() { choice_ = true; }

protected:
    const kit::metrics::CapsuleSize& capsuleSize() const override;
    kit::FontWeight labelWeight() const override;
    std::optional<DynColor> capsuleFill() const override;
    DynColor labelTint() const override;

private:
    AButtonStyle::Size size_;
    bool selected_;
    bool ghost_;
    bool choice_ = false;
};

}  // namespace tolvex
