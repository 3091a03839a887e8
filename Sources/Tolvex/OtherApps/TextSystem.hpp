#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "Concurrency/OneAtATime.hpp"
#include "OtherApps/Clipboard.hpp"
#include "OtherApps/FieldMark.hpp"
#include "OtherApps/HistoryField.hpp"
#include "OtherApps/SavedClipboard.hpp"
#include "OtherApps/TextSystemCalls.hpp"

namespace tolvex {

// Copying the text of other applications. Every call that reaches the desktop goes through the replaceable record
// `system`; pastes go through TextPaste, accessibility reads through AccessibleText. The blocking operations run on
// workers and touch the clipboard only in short jobs on the main thread, which also serves other applications' requests
// for our clipboard's data.
class TextSystem {
public:
    using Element = AppElement;
    using FieldMark = tolvex::FieldMark;
    using HistoryField = tolvex::HistoryField;
    using SavedClipboard = tolvex::SavedClipboard;

    // What the grammar hotkey reads from the focused field.
    struct InputContext {
        std::string text;
        std::string selected;
        bool whole = false;  // the text is the field's whole value
        bool found = false;  // something readable was found
    };

    // A paste's restore that has not run yet. Main thread.
    struct PendingRestore {
        SavedClipboard saved;
        std::int64_t ours = 0;
        std::function<void()> cancel;
        // Puts the user's PRIMARY back, when the paste offered its text there.
        std::function<void()> putBackSelection;
        // Whether the paste's target has yet to ask for its text, which a new clipboard content would replace.
        std::function<bool()> unfetched;
    };

    static TextSystemCalls system;
    // The application last noted in front.
    static std::atomic<pid_t> lastTargetPid;
    // Main thread.
    static std::optional<PendingRestore> restoring;
    // Every clipboard exchange takes its turn here.
    static OneAtATime clipboardWork;

    // Blocking, on workers.
    static std::string captureSelectedText(bool waitForKeys, std::stop_token stop = {});
    static std::optional<std::string> copySelection(std::stop_token stop = {});
    static InputContext readActiveInputContext(std::stop_token stop = {});
    static std::string copyOrClipboard(std::stop_token stop = {});
    static std::optional<std::string> copyWithoutClipboard(std::stop_token stop = {});
    static void waitForKeysReleased(std::chrono::milliseconds timeout, std::stop_token stop = {});

    // The clipboard's plain text, unless concealed. Any thread (the main thread reads it itself).
    static std::optional<std::string> clipboardText();
    // Main thread: the pending restore's snapshot while the clipboard still holds that paste, else a new one. The
    // user's PRIMARY that paste saved comes back at once, so that a new snapshot of it reads theirs.
    static std::pair<SavedClipboard, bool> savedBeforeUs(Clipboard& clipboard);
    // The process in front, also noted as the last target; none when no window is in front.
    static std::optional<pid_t> noteFrontmost();
};

}  // namespace tolvex
