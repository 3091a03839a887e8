/*
 * Builds a toggle without a visible label and names its inner switch for screen readers.
 */
#include "SettingsSection/SToggle.hpp"

namespace tolvex {

SToggle::SToggle(const std::string& label, Binding<bool> isOn, QWidget* parent)
    : AToggle(static_cast<QWidget*>(nullptr), std::move(isOn), AToggleStyle{}, parent) {
    toggleSwitch()->setAccessibleName(QString::fromStdString(label));
}

}  // namespace tolvex
