#pragma once

#include <string>

#include "Kit/A/AToggle.hpp"

namespace tolvex {

// A settings row's switch: the kit's toggle without a visible label, at its natural size. `label` is only what a
// screen reader announces; flipping the switch writes the new value through `isOn`.
class SToggle : public AToggle {
    Q_OBJECT

public:
    SToggle(const std::string& label, Binding<bool> isOn, QWidget* parent = nullptr);
};

}  // namespace tolvex
