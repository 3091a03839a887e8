/*
 * An empty widget that takes its arguments and keeps none of them.
 */
#include "InterpreterWindow/StartScreen.hpp"

namespace tolvex {

StartScreen::StartScreen(AppState&, InterpreterService&, InterpreterView&, QWidget* parent) : QWidget(parent) {}

}  // namespace tolvex
