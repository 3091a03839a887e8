#pragma once

#include "Kit/A/AButton.hpp"

class QBoxLayout;

namespace tolvex {

class KitContext;
class InterpreterCommands;
class InterpreterObserved;

// The heard language and the target language as two chips with an arrow between them, added to `row`: the heard
// one offers the automatic choice and names the detected language, the target one is drawn selected. A pick goes
// straight to `commands`. Main thread only.
void addLanguageChips(QBoxLayout& row, const KitContext& ui, const InterpreterObserved& observed,
                      InterpreterCommands& commands, AButtonStyle::Size size);

}  // namespace tolvex
