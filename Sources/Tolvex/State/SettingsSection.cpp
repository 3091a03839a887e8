#include "MainWindow/SettingsSection.hpp"

namespace tolvex::SettingsSections {

SettingsSection of(SettingsTab) {
    return SettingsSection::translate;
}

}  // namespace tolvex::SettingsSections
