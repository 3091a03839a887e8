#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "Concurrency/Clock.hpp"
#include "OtherApps/Clipboard.hpp"
#include "OtherApps/FieldMark.hpp"
#include "OtherApps/HistoryField.hpp"
#include "OtherApps/WindowKeys.hpp"

namespace tolvex {

// Pasting into other applications through the clipboard, and seeing whether the paste was taken. It reaches the
// desktop through the text system's record and takes the text system's clipboard turns.
class TextPaste {
public:
    // Why a text was left on the clipboard, or not pasted: the paste was not made or not taken; the desktop lets us
    // type into no other application; someone else wrote the clipboard before the paste key, so their content
    // stays and ours is not written.
    enum class LeftOnClipboard { notPasted, needsAccessibility, clipboardChanged };

    // The field a paste should reach to confirm a history entry, and the main-thread callback that confirms it.
    struct PasteHistory {
        HistoryField field;
        std::function<void()> confirmed;
    };

    // What a paste and its confirmation share. Any thread, under its lock.
    struct PasteMoment {
        mutable std::mutex lock;
        std::optional<Clock::Instant> posted;  // when the paste key went
        bool abandoned = false;                // given up before the paste key
        bool verifiedForHistory = false;       // the target's focused field was the caller's history field
        std::optional<FieldMark> mark;         // the target field's mark just before the paste key
        pid_t app = 0;                         // the process the paste went to
    };

    // Blocking, on workers.
    // Pastes into the application `target` (0 or less: whichever is in front) through the clipboard, with Ctrl+A
    // first when `selectAll`. True once the paste key went; its confirmation follows on a worker of its own, which
    // puts the user's clipboard back and confirms `history` when taken, or leaves `leaving` (else the text) on the
    // clipboard and tells `onLeftOnClipboard` on the main thread. Throws CancellationError while waiting its turn.
    // `keys`, when the caller has read them already, are the target window's.
    static bool paste(const std::string& text, pid_t target, bool selectAll, std::optional<std::string> leaving,
                      std::optional<PasteHistory> history, std::function<void(LeftOnClipboard)> onLeftOnClipboard,
                      std::stop_token stop = {}, std::optional<WindowKeys> keys = std::nullopt);
    // Pastes into the application last noted in front, our windows put aside meanwhile when ours is active.
    static void pasteIntoPreviousApp(const std::string& text, bool replaceAll, std::stop_token stop = {});

    // Main thread: the text alone on the clipboard, for the user to paste by hand with `keys`' paste key (in
    // PRIMARY too, for a window that pastes it); a later snapshot keeps it.
    static void leaveOnClipboard(Clipboard& clipboard, const std::string& text, const WindowKeys& keys = {});
};

}  // namespace tolvex
