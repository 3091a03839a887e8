/*
 * Constructs an empty widget under its parent and ignores the other arguments.
 */
#include "InterpreterWindow/InterpreterPanel.hpp"

namespace tolvex {

InterpreterPanel::InterpreterPanel(AppState&, InterpreterService&, bool, QWidget* parent) : QWidget(parent) {}

}  // namespace tolvex
