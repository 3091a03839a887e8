#pragma once

#include <functional>
#include <string>

#include "Concurrency/Clock.hpp"
#include "SelfCheck/DemoSceneCalls.hpp"

class QWidget;

namespace tolvex {

struct DebugSystem;

// The inline assistant's check in the main window (TOLVEX_ASSIST_CHECK): it types a misspelt sentence into the
// translate page's editor, asks for a proofreading and applies the card's fix, then types the start of another
// sentence, asks for a completion and accepts the ghost, printing "[assist] " lines with timings and saving
// card.png and ghost.png into the snapshot folder. It ends the app, except when there is no editor to type into.
namespace AssistCheck {

// The first editable text editor in the widget's tree, depth first; none without one.
QWidget* findTextView(QWidget* widget);

// `showMain` shows the main window on its translate page and answers it; `clock` times the waits.
void run(const std::string& folder, const DebugSystem& system, DemoSceneCalls assist,
         std::function<QWidget*()> showMain, Clock& clock);

}  // namespace AssistCheck

}  // namespace tolvex
