#pragma once

#include <functional>
#include <string_view>

#include "Kit/Base/Observed.hpp"

namespace tolvex {

class DictationService;
class InlineAssistService;
class InterpreterService;
class InterpreterWindowController;
class TeleprompterSwitch;

// The services and windows that the shell makes after the state, and what it answers for them. The dictation, the
// interpreter and the inline assistant are set with `assign`, so that every assignment is told, the same object too;
// the interpreter window with `set`, told only on a change of object. Main thread only.
class ServiceLinks {
public:
    Observed<DictationService*> dictation;
    Observed<InterpreterService*> interpreter;
    Observed<InterpreterWindowController*> interpreterWindow;
    Observed<InlineAssistService*> inlineAssist;
    TeleprompterSwitch* teleprompter = nullptr;

    // Told by the dictation (recording or transcribing) and the interpreter (starting, listening or finishing) as
    // that work begins and ends, and false when they go: the speed checks wait while either is at work.
    bool dictationAtWork = false;
    bool interpreterAtWork = false;
    std::function<void()> mainWindowOpener = [] {};
    // Whether another program holds the hotkey of this setting, so that its presses never reach the app; the shell
    // answers it from the hotkey center.
    std::function<bool(std::string_view key)> hotkeyHeld = [](std::string_view) { return false; };

    // Keeps the main window (the top-level window named "MainWindow") above others, or not; other windows and a
    // missing main window are left alone.
    static void mainWindowLevel(bool floating);
};

}  // namespace tolvex
