#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex {

TeleprompterController::TeleprompterController(AppState& state, InterpreterService& interpreter)
    : state_(state), interpreter_(interpreter) {}

}  // namespace tolvex
