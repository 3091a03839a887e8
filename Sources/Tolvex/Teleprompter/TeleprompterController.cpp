#include "Teleprompter/TeleprompterController.hpp"

#include "Teleprompter/PanelPlacement.hpp"

namespace tolvex {

TeleprompterController::TeleprompterController(AppState& state, InterpreterService& interpreter)
    : state_(state), interpreter_(interpreter) {}

void TeleprompterController::show() {
    if (panel) PanelPlacement::onAppsScreen(panel.get(), PanelPlacement::appsScreen());
}

void TeleprompterController::discardPanel() {
    if (!panel) return;
    panel->hide();
    panel.reset();
}

}  // namespace tolvex
