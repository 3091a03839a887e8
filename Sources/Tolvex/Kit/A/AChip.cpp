#include "Kit/A/AChip.hpp"

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"

namespace tolvex {

AChip::AChip(CapsuleLabel label, AButtonStyle::Size size, bool selected, bool ghost, QWidget* parent)
    : ACapsuleButton(parent), size_(size), selected_(selected), ghost_(ghost) {
    // A reader hears which chip of a row is the chosen one, as a radio button once the chip is made a choice; a
    // checkable chip is a toggle and says whether it is checked instead. Any other chip drawn as chosen is an action
    // (remove, mute, accept all) whose look is no selection.
    kit::readAs(staticMetaObject,
                {.role = QAccessible::Button,
                 .state =
                     [](const QWidget& chip, QAccessible::State& state) {
                         const auto& self = static_cast<const AChip&>(chip);
                         if (!self.choice_) return;
                         state.checkable = state.selectable = true;
                         state.checked = state.selected = self.selected_;
                     },
                 .choice = [](const QWidget& chip) { return static_cast<const AChip&>(chip).choice_; }});
    setLabel(std::move(label));
}

void AChip::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    if (choice_) kit::announceChecked(this);
    updateGeometry();
    update();
}

void AChip::setGhost(bool ghost) {
    if (ghost == ghost_) return;
    ghost_ = ghost;
    update();
}

const kit::metrics::CapsuleSize& AChip::capsuleSize() const { return kit::metrics::aChip[static_cast<int>(size_)]; }

kit::FontWeight AChip::labelWeight() const { return selected_ ? kit::FontWeight::semibold : kit::FontWeight::medium; }

std::optional<DynColor> AChip::capsuleFill() const {
    if (ghost_) return std::nullopt;
    return selected_ ? A::sel : A::soft;
}

DynColor AChip::labelTint() const { return ghost_ ? A::muted : A::fg; }

}  // namespace tolvex
