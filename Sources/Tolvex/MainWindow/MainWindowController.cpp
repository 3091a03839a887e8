#include "MainWindow/MainWindowController.hpp"

namespace tolvex {

MainWindowController::MainWindowController(AppState& state) : state_(state) {}

QWidget* MainWindowController::window() const { return nullptr; }

void MainWindowController::show() {}

}  // namespace tolvex
