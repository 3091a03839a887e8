#pragma once

#include <optional>
#include <string>

#include "State/SettingsSection.hpp"

namespace tolvex {

// The main window's navigation. Stand-in: it goes nowhere.
class WorkspaceRoute {
public:
    WorkspaceRoute() = default;
    virtual ~WorkspaceRoute() = default;

    // Switches the main window to a settings section and panel.
    virtual void openSettings(SettingsSection section, const std::optional<std::string>& panel);
};

}  // namespace tolvex
