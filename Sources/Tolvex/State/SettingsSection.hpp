#pragma once

#include "State/SettingsTab.hpp"

namespace tolvex {

// The main window's settings sections, in order.
enum class SettingsSection {
    translate,
    assist,
    dictation,
    interpreter,
    models,
    privacy,
    appearance,
    hotkeys,
    permissions,
    account,
    about
};

namespace SettingsSections {

// The section that shows a settings-window tab's settings. Stand-in: the translate section.
SettingsSection of(SettingsTab tab);

}  // namespace SettingsSections

}  // namespace tolvex
