#include "SettingsWindow/SettingsWindowController.hpp"

#include <utility>

namespace tolvex {

SettingsWindowController::SettingsWindowController(AppState& state) : state_(state) {}

QWidget* SettingsWindowController::window() const { return nullptr; }

SettingsDraft* SettingsWindowController::draft() { return nullptr; }

void SettingsWindowController::requestClose(std::function<void(bool)> then) {
    then(true);  // no draft, so nothing to ask about
}

void SettingsWindowController::show(std::optional<SettingsTab>, bool, const std::optional<std::string>&) {}

}  // namespace tolvex
