#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Command.hpp"
#include "EventTap.hpp"
#include "Inspector.hpp"
#include "Platform/AtspiThread.hpp"
#include "Platform/Workspace.hpp"
#include "RunLoop.hpp"
#include "SharedState.hpp"
#include "TargetApp.hpp"
#include "Typist.hpp"

// The input thread: reads the commands on standard input and carries them out. TYPE and REPLACE_RANGE run
// here, with their pauses; inspections go to the AT-SPI thread, tap updates to the main loop.
namespace tolvex::fieldwatch {

class CommandLoop {
public:
    struct Parts {
        SharedState& state;
        RunLoop& loop;
        EventTap& tap;
        platform::AtspiThread& atspi;
        platform::Workspace& workspace;
        Inspector& inspector;
        TargetApp& target;
        SpareKeycodes& spares;
    };

    explicit CommandLoop(Parts parts);

    // Reads until QUIT (then stops the main loop) or the end of input (then gives the spare keycodes back
    // and ends the process with status 0). A line longer than longestCommandLine is skipped and answered with
    // {"type":"command_failed","reason":"tooLong"} as soon as it passes that length.
    void run();

private:
    // False for QUIT.
    bool perform(const Command& command);
    void type(const TypeCommand& command);
    void replaceRange(const ReplaceRangeCommand& command);
    // The selection route of REPLACE_RANGE; false when it could not be taken or verified.
    bool replaceSelection(const ReplaceRangeCommand& command, const std::u16string& text);
    // Puts the focused field's selection (AT-SPI offsets) back. AT-SPI thread.
    void restoreSelection(const TextRange& range);
    // Tells the app that a REPLACE_RANGE typed nothing, and why.
    static void reportNotReplaced(std::string_view reason);
    void placeCaretAfter(long target, long caret);
    Typist& typist();

    Parts parts_;
    std::unique_ptr<Typist> typist_;
};

}  // namespace tolvex::fieldwatch
