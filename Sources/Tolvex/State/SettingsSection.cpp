#include "State/SettingsSection.hpp"

namespace tolvex::SettingsSections {

SettingsSection of(SettingsTab) { return SettingsSection::translate; }

}  // namespace tolvex::SettingsSections
