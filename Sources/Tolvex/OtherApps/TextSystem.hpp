#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/OneAtATime.hpp"
#include "Desktop/ClipboardBudget.hpp"
#include "OtherApps/WindowKeys.hpp"

namespace tolvex {

namespace platform {
class AtspiElement;
}

struct TextSystemCalls;

// The text behind a pasted clipboard item, handed out only when a client asks for it: when and who asked tells
// whether the target took the paste. Any thread.
class PasteSource {
public:
    explicit PasteSource(std::string text) : text_(std::move(text)) {}

    // A client asked for the text: `client` is its X client (resource base) when known.
    const std::string& provide(std::optional<std::uint32_t> client);
    // The client of the window in front when the paste key went: from then on only its requests count. None
    // (not known) lets every request count.
    void setTarget(std::optional<std::uint32_t> client);
    // The moments of the requests that count.
    std::vector<Clock::Instant> times() const;
    const std::string& text() const { return text_; }

private:
    struct Request {
        Clock::Instant at;
        std::optional<std::uint32_t> client;
    };

    const std::string text_;
    mutable std::mutex lock_;
    std::vector<Request> requests_;
    std::optional<std::uint32_t> target_;
};

// The clipboard as the text system borrows it: one item of data under MIME types, and a count that rises with each
// change of its content. Main thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual std::int64_t changeCount() = 0;
    // The types of each item (none or one item).
    virtual std::vector<std::vector<std::string>> types() = 0;
    // An item's data under a type; none when it does not arrive.
    virtual std::optional<std::string> data(std::size_t item, const std::string& type) = 0;
    virtual void clear() = 0;
    // Writes the items; false when another client kept the clipboard.
    virtual bool write(const std::vector<ClipboardItem>& items) = 0;
    // Offers the source's text as plain text, produced only when a client asks, with `beside` in the same item;
    // false when another client kept the clipboard.
    virtual bool offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) = 0;
    // The X client of the window in front, to tell the target's requests from those of others; none when unknown.
    virtual std::optional<std::uint32_t> frontClient() { return std::nullopt; }

    // The PRIMARY selection, which Shift+Insert pastes in xterm: its text, none when empty or unreadable.
    virtual std::optional<std::string> selectionText() = 0;
    // The X client that owns PRIMARY, to tell the front window's selection from another's; none when unknown.
    virtual std::optional<std::uint32_t> selectionOwner() { return std::nullopt; }
    // Offers the source's text there too, produced only when a client asks.
    virtual void offerSelection(std::shared_ptr<PasteSource> source) = 0;
    // Sets the text there; none empties it. Only while the selection is still ours when `onlyWhileOurs`.
    virtual void setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) = 0;
};

// Reading, copying and pasting the text of other applications. Every call that reaches the desktop goes through
// the replaceable record `system`. The blocking operations run on workers and touch the clipboard only in short
// jobs on the main thread, which also serves other applications' requests for our clipboard's data.
class TextSystem {
public:
    // An accessibility element of another application. Its reads run on the accessibility thread, and so does its
    // release.
    using Element = std::shared_ptr<const platform::AtspiElement>;

    // A fingerprint of a text field, in UTF-16 units: a paste that reached it changes the length or the caret.
    struct FieldMark {
        std::optional<long> characters;
        std::optional<long> location;
        std::optional<long> length;
        friend bool operator==(const FieldMark&, const FieldMark&) = default;
    };

    // The focused plain text field of the target application, noted when a dictation starts. An application without
    // an accessibility tree (xterm) has its window in front instead.
    struct HistoryField {
        Element element{};
        std::optional<unsigned long> window{};
        friend bool operator==(const HistoryField& a, const HistoryField& b);
        // A readable form, for test failures: whether an element was found, and its window.
        friend std::ostream& operator<<(std::ostream& out, const HistoryField& field);
    };

    // What the grammar hotkey reads from the focused field.
    struct InputContext {
        std::string text;
        std::string selected;
        bool whole = false;  // the text is the field's whole value
        bool found = false;  // something readable was found
    };

    // The user's clipboard, saved before we use it.
    struct SavedClipboard {
        std::vector<ClipboardItem> items;
        std::vector<std::string> types;
        bool restorable = false;

        // A snapshot of the clipboard, within the clipboard budget. Main thread.
        static SavedClipboard of(Clipboard& clipboard);
        // Its plain text; none when concealed or not UTF-8.
        std::optional<std::string> text() const;
        // Writes it back while the clipboard's change count is still `ours`; concealed content is cleared instead.
        void putBack(Clipboard& clipboard, std::int64_t ours) const;
        bool concealed() const;
    };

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
    // Pastes into the application `target` (0 or less: whichever is in front) through the clipboard, with Ctrl+A
    // first when `selectAll`. True once the paste key went; its confirmation follows on a worker of its own, which
    // puts the user's clipboard back and confirms `history` when taken, or leaves `leaving` (else the text) on the
    // clipboard and tells `onLeftOnClipboard` on the main thread. Throws CancellationError while waiting its turn.
    static bool paste(const std::string& text, pid_t target, bool selectAll, std::optional<std::string> leaving,
                      std::optional<PasteHistory> history, std::function<void(LeftOnClipboard)> onLeftOnClipboard,
                      std::stop_token stop = {});
    // Pastes into the application last noted in front, our windows put aside meanwhile when ours is active.
    static void pasteIntoPreviousApp(const std::string& text, bool replaceAll, std::stop_token stop = {});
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
    // Main thread: the text alone on the clipboard, for the user to paste by hand with `keys`' paste key (in
    // PRIMARY too, for a window that pastes it); a later snapshot keeps it.
    static void leaveOnClipboard(Clipboard& clipboard, const std::string& text, const WindowKeys& keys = {});

    // Accessibility reads, bounded by their time-outs. Any thread. An empty read says why in the debug log.
    static std::string selectedTextViaAccessibility();
    static bool selectionIsWebText();
    // The record's focused element, read again once the keys are up when a held key hid it: a hotkey's key grab
    // takes the keyboard focus from the window in front until its key is let go. Blocking; none when stopped.
    static Element focusedOnceKeysAreUp(std::stop_token stop = {});
    // Up to four characters before the caret of the process's focused field while it is in front; else of `noted`,
    // its field that a paste brings back into focus. None when unreadable or secure.
    static std::optional<std::string> textBeforeCaret(pid_t pid, const Element& noted = nullptr);
    static std::optional<HistoryField> historyField(pid_t pid);
    // The record's history field of the process as a dictation starts, read again once the keys are up when a held
    // key hid it. Blocking; none when stopped.
    static std::optional<HistoryField> startingHistoryField(const TextSystemCalls& record, pid_t pid,
                                                            std::stop_token stop);
    // The application's name on the accessibility bus, else its process name; none when neither is known.
    static std::optional<std::string> applicationName(pid_t pid);
    static bool isSecure(const Element& element);
    // The element's whole text (`value`) or selected text.
    static std::optional<std::string> value(const Element& element);
    static std::optional<std::string> selectedText(const Element& element);

    // What the live record's members read, each bounded by its time-outs; none for our own process. Any thread.
    static Element liveFocusedElement();
    static std::optional<HistoryField> readHistoryField(pid_t pid);
    static std::optional<FieldMark> readFieldMark(pid_t pid);
    // The Paste item bound to Ctrl+V in the application's menus: whether it is enabled; none without one.
    static std::optional<bool> readPasteCommandEnabled(pid_t pid);
};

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
    std::function<TextSystem::Element()> focusedElement = [] { return TextSystem::Element(); };
    std::function<std::optional<TextSystem::FieldMark>(pid_t pid)> fieldMark = [](pid_t) {
        return std::optional<TextSystem::FieldMark>();
    };
    std::function<std::optional<TextSystem::HistoryField>(pid_t pid)> historyField = [](pid_t) {
        return std::optional<TextSystem::HistoryField>();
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
