#pragma once

#include "Kit/A/AButton.hpp"

class QBoxLayout;

namespace tolvex {

class AppState;
class InterpreterService;

// The heard language and the target language as two chips with an arrow between them, added to `row`: the heard
// one offers the automatic choice and names the detected language, the target one is drawn selected. A pick goes
// straight to the service. Main thread only.
void addLanguageChips(QBoxLayout& row, const AppState& state, InterpreterService& service, AButtonStyle::Size size);

}  // namespace tolvex
