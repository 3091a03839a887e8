#include "InterpreterWindow/InterpreterWindowController.hpp"

namespace tolvex {

InterpreterWindowController::InterpreterWindowController(AppState& state, InterpreterService& interpreter)
    : state_(state), interpreter_(interpreter) {}

QWidget* InterpreterWindowController::window() const { return nullptr; }

void InterpreterWindowController::toggle() {}

namespace InterpreterViews {

Kind current(AppState&) { return Kind::window; }

void show(Kind, AppState&) {}

}  // namespace InterpreterViews

}  // namespace tolvex
