#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex {

TeleprompterController::TeleprompterController(AppState& state, InterpreterService& interpreter)
    : state_(state), interpreter_(interpreter) {}

void TeleprompterController::discardPanel() {
    if (!panel) return;
    panel->hide();
    panel.reset();
}

}  // namespace tolvex
