#include "SettingsWindow/SettingsWindowController.hpp"

#include <utility>

namespace tolvex {

SettingsWindowController::SettingsWindowController(AppState& state) : state_(state) {}

QWidget* SettingsWindowController::window() const { return nullptr; }

SettingsDraft* SettingsWindowController::draft() { return nullptr; }

void SettingsWindowController::requestClose(std::function<void(bool)> then) {
    then(true);  // no draft, so nothing to ask about
}

void SettingsWindowController::show(std::optional<SettingsTab> tab, bool localModels,
                                    const std::optional<std::string>& panel) {
    const auto asked = panel ? panel : localModels ? std::optional<std::string>("local") : std::nullopt;
    // The separate window is not built: with a forwarder the settings open in the main window instead.
    if (openInMain) (*openInMain)(tab, asked);
}

}  // namespace tolvex
