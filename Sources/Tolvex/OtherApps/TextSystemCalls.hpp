#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "Concurrency/Clock.hpp"
#include "OtherApps/Clipboard.hpp"
#include "OtherApps/FieldMark.hpp"
#include "OtherApps/HistoryField.hpp"
#include "OtherApps/WindowKeys.hpp"

namespace tolvex {

// The replaceable system calls of the text system. `live()` is the desktop's; a record made without it reaches
// nothing: its clipboard is the process's own, it types nothing and reads none, and it counts as trusted, so that
// nothing asks for access. `clipboard` is main-thread only; the others may be called from any thread and block at
// most for their time-outs.
struct TextSystemCalls {
    std::function<Clipboard&()> clipboard = memoryClipboard;
    // Types the front window's binding (WindowKeys) of the key code's job (0 select all, 8 copy, 9 paste), once
    // Shift, Alt and Super are up.
    std::function<void(std::uint16_t keyCode)> postKey = [](std::uint16_t) {};
    // The keys of the process's window; of the window in front for 0 or less.
    std::function<WindowKeys(pid_t pid)> windowKeys = [](pid_t) { return WindowKeys(); };
    std::function<std::optional<pid_t>()> frontmostPid = [] { return std::optional<pid_t>(); };
    std::function<bool()> isTrusted = [] { return true; };
    std::function<bool()> modifiersHeld = [] { return false; };
    // Any key is down (a hotkey's key, say).
    std::function<bool()> keysHeld = [] { return false; };
    std::function<AppElement()> focusedElement = [] { return AppElement(); };
    std::function<std::optional<FieldMark>(pid_t pid)> fieldMark = [](pid_t) { return std::optional<FieldMark>(); };
    std::function<std::optional<HistoryField>(pid_t pid)> historyField = [](pid_t) {
        return std::optional<HistoryField>();
    };
    std::function<std::optional<bool>(pid_t pid)> pasteCommandEnabled = [](pid_t) { return std::optional<bool>(); };
    std::function<void(pid_t pid)> activate = [](pid_t) {};
    std::function<void()> beep = [] {};
    std::function<bool()> appIsActive = [] { return false; };
    // Puts our windows aside while a paste goes to another application; `giveBackWindows` gives them back, below
    // the window in front.
    std::function<void()> hideApp = [] {};
    std::function<void()> giveBackWindows = [] {};
    // What the text system's pauses, polls and time limits wait on.
    std::function<Clock&()> clock = []() -> Clock& { return Clock::real(); };

    static TextSystemCalls live();
    // A clipboard of the process's own.
    static Clipboard& memoryClipboard();
};

}  // namespace tolvex
