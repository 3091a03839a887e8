/*
 * Keeps the app state it is given; both calls to show a text do nothing.
 */
#include "MenuBar/QuickHUDController.hpp"

namespace tolvex {

QuickHUDController::QuickHUDController(AppState& state) : state_(state) {}

void QuickHUDController::showTranslation(const std::string&, const std::optional<std::string>&) {}

void QuickHUDController::showGrammar(const GrammarSource&) {}

}  // namespace tolvex
