#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "State/SettingsDraft.hpp"
#include "State/SettingsTab.hpp"

class QWidget;

namespace tolvex {

class AppState;

// The separate settings window. Stand-in: no window and no draft; a request to show it goes to the forwarder.
class SettingsWindowController {
public:
    explicit SettingsWindowController(AppState& state);
    virtual ~SettingsWindowController() = default;

    virtual QWidget* window() const;
    virtual SettingsDraft* draft();

    // Set by the shell: told the keys of each save; opens a tab and panel in the main window instead.
    std::function<void(const std::set<std::string>& keys)> onSaved = [](const std::set<std::string>&) {};
    std::optional<std::function<void(std::optional<SettingsTab> tab, std::optional<std::string> panel)>> openInMain;

    // Asks about unsaved edits; `then` gets true after a save or discard (or without edits), false after cancel.
    virtual void requestClose(std::function<void(bool)> then);
    // Shows the window at a tab (none: the current one), optionally with the local models (the panel "local") or a
    // panel, which wins over the local models. While `openInMain` is set the request goes to it instead.
    virtual void show(std::optional<SettingsTab> tab, bool localModels, const std::optional<std::string>& panel);

protected:
    AppState& state_;
};

}  // namespace tolvex
