/*
 * Keeps the app state; rebuilding the menu does nothing here.
 */
#include "MenuBar/StatusBarController.hpp"

namespace tolvex {

StatusBarController::StatusBarController(AppState& state) : state_(state) {}

void StatusBarController::rebuild() {}

}  // namespace tolvex
