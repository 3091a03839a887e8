#include "OtherApps/TextPaste.hpp"

#include <unistd.h>

#include <algorithm>

#include "App/DebugLog.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Concurrency/SharedTask.hpp"
#include "Desktop/ClipboardPrivacy.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/PasteSource.hpp"
#include "OtherApps/TextSystem.hpp"
#include "State/QtMainQueue.hpp"
#include "TextEngine/TypedText.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;
using LeftOnClipboard = TextPaste::LeftOnClipboard;

// The pauses of a paste: polls of the front application, before typing, after Ctrl+A.
constexpr auto frontPoll = 25ms;
constexpr auto frontWait = 1500ms;
constexpr auto beforeTyping = 30ms;
constexpr auto afterSelectAll = 50ms;
// How long a paste waits for the previous paste's target to fetch its text.
constexpr auto previousFetchWait = 1s;
// Its confirmation: a paste into our own window, the field mark's polls, and the request times'.
constexpr auto ownProcessWait = 400ms;
constexpr auto markPoll = 100ms;
constexpr auto markWait = 2s;
constexpr auto outcomeFirst = 300ms;
constexpr auto outcomePoll = 50ms;
constexpr auto outcomeSettle = 300ms;
constexpr auto outcomeTimeout = 5s;
constexpr std::uint16_t selectAllKey = 0;
constexpr std::uint16_t pasteKey = 9;

Clock& clock() { return TextSystem::system.clock(); }

// Sleeps that a stop ends early; the caller looks at the stop itself. False when stopped.
bool pause(Clock::Duration duration, std::stop_token stop) {
    Clock& sleeping = clock();
    return sleeping.waitUntil(sleeping.now() + duration, stop);
}

bool inFront(pid_t pid) { return TextSystem::system.frontmostPid() == pid; }

// One paste: what its steps and its confirmation share.
struct Paste {
    std::string left;  // what stays on the clipboard when the paste is not made or not taken
    std::optional<TextPaste::PasteHistory> history;
    std::function<void(LeftOnClipboard)> onLeft;
    std::shared_ptr<PasteSource> source;
    SavedClipboard saved;
    std::int64_t ours = 0;
    bool ownProcess = false;
    WindowKeys keys;                            // the target window's
    std::optional<std::string> savedSelection;  // the user's PRIMARY, when the paste key takes it
    TextPaste::PasteMoment moment;

    // Main thread: the pending restore is this paste's.
    bool restoringIsOurs() const { return TextSystem::restoring && TextSystem::restoring->ours == ours; }
    void dropRestoring() const {
        if (restoringIsOurs()) TextSystem::restoring.reset();
    }
    void tell(LeftOnClipboard reason) const {
        if (onLeft) onLeft(reason);
    }
    // Main thread: the user's PRIMARY back, unless someone selected something since.
    void putBackSelection() const {
        if (keys.pastesSelection()) TextSystem::system.clipboard().setSelection(savedSelection, true);
    }
};

enum class Verdict { taken, notTaken };

// Main thread: how the confirmation ends, unless stopped (a later clipboard operation took the restore over).
void conclude(const Paste& paste, Verdict verdict, std::stop_token stop) {
    if (stop.stop_requested()) return;
    debugLog("paste", [&] {
        const std::lock_guard lock(paste.moment.lock);
        return std::string(verdict == Verdict::taken ? "taken" : "not taken") + " by process " +
               std::to_string(paste.moment.app) + " (" + std::string(paste.keys.pasteKeyName()) + ")";
    });
    paste.dropRestoring();
    Clipboard& clipboard = TextSystem::system.clipboard();
    if (verdict == Verdict::taken) {
        paste.saved.putBack(clipboard, paste.ours);
        paste.putBackSelection();
        bool verified = false;
        {
            const std::lock_guard lock(paste.moment.lock);
            verified = paste.moment.verifiedForHistory;
        }
        if (verified && paste.history && paste.history->confirmed) paste.history->confirmed();
        return;
    }
    // Someone who wrote the clipboard since keeps their content.
    if (clipboard.changeCount() != paste.ours) return;
    TextPaste::leaveOnClipboard(clipboard, paste.left, paste.keys);
    paste.tell(LeftOnClipboard::notPasted);
}

// Whether the target took the paste: the field's mark moved, its Paste command reads disabled, or the target asked
// for the text. None when stopped.
std::optional<Verdict> confirm(Paste& paste, std::stop_token stop) {
    std::optional<Clock::Instant> posted;
    std::optional<FieldMark> mark;
    pid_t app = 0;
    for (;;) {
        {
            const std::lock_guard lock(paste.moment.lock);
            if (paste.moment.abandoned) return std::nullopt;
            posted = paste.moment.posted;
            mark = paste.moment.mark;
            app = paste.moment.app;
        }
        if (posted) break;
        if (!pause(frontPoll, stop)) return std::nullopt;
    }
    if (paste.ownProcess) {
        pause(ownProcessWait, stop);
        return stop.stop_requested() ? std::nullopt : std::optional(Verdict::taken);
    }
    if (mark) {
        for (;;) {
            const auto now = TextSystem::system.fieldMark(app);
            if (!now || *now != *mark) return Verdict::taken;
            pause(markPoll, stop);
            if (stop.stop_requested()) return std::nullopt;
            if (clock().now() - *posted >= markWait) return Verdict::notTaken;
        }
    }
    pause(outcomeFirst, stop);
    if (stop.stop_requested()) return std::nullopt;
    if (app > 0 && inFront(app)) {
        const auto enabled = TextSystem::system.pasteCommandEnabled(app);
        if (app > 0 && inFront(app) && enabled == false) return Verdict::notTaken;
    }
    for (;;) {
        const auto outcome = ClipboardPrivacy::pasteOutcome(paste.source->times(), *posted, clock().now(),
                                                            outcomeSettle, outcomeTimeout);
        if (outcome == ClipboardPrivacy::PasteOutcome::taken) return Verdict::taken;
        if (outcome == ClipboardPrivacy::PasteOutcome::notTaken) return Verdict::notTaken;
        pause(outcomePoll, stop);
        if (stop.stop_requested()) return std::nullopt;
    }
}

SharedTask<bool> startConfirmation(const std::shared_ptr<Paste>& paste) {
    return SharedTask<bool>::spawn([paste](std::stop_token stop) {
        const auto verdict = confirm(*paste, stop);
        if (!verdict) return false;
        onMain([paste, verdict = *verdict, stop] { conclude(*paste, verdict, stop); }, stop,
               QtMainQueue::isMainThread());
        return true;
    });
}

// The ways a paste gives up before the paste key.
enum class Abandon {
    notInFront,        // the target did not come to the front, or we may not type: text left, beep
    clipboardChanged,  // someone else wrote the clipboard: their content stays, beep
    targetLeft,        // the target left the front while its field was read: text left
};

bool abandon(const std::shared_ptr<Paste>& paste, Abandon form, LeftOnClipboard reason) {
    debugLog("paste", [form] {
        return std::string("given up before the paste key: ") +
               (form == Abandon::notInFront         ? "the target is not in front, or we may not type"
                : form == Abandon::clipboardChanged ? "the clipboard changed"
                                                    : "the target left the front");
    });
    {
        const std::lock_guard lock(paste->moment.lock);
        paste->moment.abandoned = true;
    }
    onMain(
        [paste, form, reason] {
            if (paste->restoringIsOurs()) {
                if (TextSystem::restoring->cancel) TextSystem::restoring->cancel();
                TextSystem::restoring.reset();
            }
            if (form == Abandon::clipboardChanged) {
                paste->putBackSelection();
            } else {
                TextPaste::leaveOnClipboard(TextSystem::system.clipboard(), paste->left, paste->keys);
            }
            if (form != Abandon::targetLeft) TextSystem::system.beep();
            paste->tell(form == Abandon::clipboardChanged ? LeftOnClipboard::clipboardChanged : reason);
        },
        {}, QtMainQueue::isMainThread());
    return false;
}

// A paste stopped before its key: the user's clipboard comes back at once, as if nothing was pasted.
void withdraw(const std::shared_ptr<Paste>& paste) {
    {
        const std::lock_guard lock(paste->moment.lock);
        paste->moment.abandoned = true;
    }
    onMain(
        [paste] {
            if (!paste->restoringIsOurs()) return;
            if (TextSystem::restoring->cancel) TextSystem::restoring->cancel();
            TextSystem::restoring.reset();
            paste->saved.putBack(TextSystem::system.clipboard(), paste->ours);
            paste->putBackSelection();
        },
        {}, QtMainQueue::isMainThread());
}

bool stillOurs(const std::shared_ptr<Paste>& paste, std::stop_token stop) {
    return onMain([paste] { return TextSystem::system.clipboard().changeCount() == paste->ours; }, stop,
                  QtMainQueue::isMainThread());
}

// The item we put on the clipboard: clipboard histories neither record it nor take the clipboard over.
ClipboardItem besideThePaste() {
    return {{std::string(ClipboardPrivacy::transientType), ""},
            {std::string(ClipboardPrivacy::passwordManagerHint), std::string(ClipboardPrivacy::passwordManagerSecret)}};
}

// Puts the text on the clipboard, notes the snapshot before it and starts the confirmation. False when another
// client kept the clipboard. Main thread.
bool writeThePaste(const std::shared_ptr<Paste>& paste, const std::string& text) {
    Clipboard& clipboard = TextSystem::system.clipboard();
    paste->saved = TextSystem::savedBeforeUs(clipboard).first;
    if (paste->keys.pastesSelection()) paste->savedSelection = clipboard.selectionText();
    bool written = false;
    if (paste->ownProcess) {
        auto item = besideThePaste();
        item.insert(item.begin(), {"text/plain", text});
        written = clipboard.write({item});
    } else {
        written = clipboard.offer(paste->source, besideThePaste());
    }
    if (!written) return false;
    if (paste->keys.pastesSelection()) clipboard.offerSelection(paste->source);
    paste->ours = clipboard.changeCount();
    const auto confirmation = startConfirmation(paste);
    std::function<void()> putBackSelection;
    if (paste->keys.pastesSelection()) putBackSelection = [paste] { paste->putBackSelection(); };
    std::function<bool()> unfetched;
    if (!paste->ownProcess) unfetched = [source = paste->source] { return source->times().empty(); };
    TextSystem::restoring =
        TextSystem::PendingRestore{paste->saved, paste->ours, [confirmation] { confirmation.cancel(); },
                                   std::move(putBackSelection), std::move(unfetched)};
    return true;
}

// A target that has not fetched the previous paste's text yet (xterm asks only once the key reaches it) would get
// this paste's text instead: wait until it has, or until that paste's confirmation ends, a while at most.
void awaitPreviousFetch(std::stop_token stop) {
    const auto unfetched = [] {
        return TextSystem::restoring && TextSystem::restoring->unfetched && TextSystem::restoring->unfetched();
    };
    const auto deadline = clock().now() + previousFetchWait;
    while (clock().now() < deadline && onMain(unfetched, stop, QtMainQueue::isMainThread())) {
        pause(frontPoll, stop);
        if (stop.stop_requested()) throw CancellationError();
    }
}

// Notes the field's mark, by which the confirmation sees the paste taken, and whether the focused field is the one
// the history entry was captured in.
void noteTheField(Paste& paste, pid_t target) {
    pid_t app = 0;
    if (!paste.ownProcess) {
        app = target > 0 ? target : std::max<pid_t>(TextSystem::system.frontmostPid().value_or(0), 0);
        const auto mark = TextSystem::system.fieldMark(app);
        const std::lock_guard lock(paste.moment.lock);
        paste.moment.app = app;
        paste.moment.mark = mark;
    }
    if (!paste.history) return;
    const auto focused = AccessibleText::historyField(app);
    if (!focused) return;
    const std::lock_guard lock(paste.moment.lock);
    paste.moment.verifiedForHistory = *focused == paste.history->field;
}

// The steps after the write: bring the target to the front, mark its field, type the keys.
bool typeThePaste(const std::shared_ptr<Paste>& paste, pid_t target, bool selectAll, std::stop_token stop) {
    const bool broughtToFront = target > 0 && !inFront(target);
    if (broughtToFront) {
        TextSystem::system.activate(target);
        const auto deadline = clock().now() + frontWait;
        while (!inFront(target) && clock().now() < deadline) clock().sleepFor(frontPoll, stop);
    }
    if (target > 0 && !inFront(target)) return abandon(paste, Abandon::notInFront, LeftOnClipboard::notPasted);
    if (!TextSystem::system.isTrusted())
        return abandon(paste, Abandon::notInFront, LeftOnClipboard::needsAccessibility);
    // A field that was in front already is read during the pause before typing; one just brought to the front, or
    // about to be selected whole, after it, once it has settled.
    const bool readDuringPause = !broughtToFront && !selectAll;
    const auto typingAt = clock().now() + beforeTyping;
    if (readDuringPause) noteTheField(*paste, target);
    clock().sleepUntil(typingAt, stop);
    if (selectAll) {
        if (!stillOurs(paste, stop)) return abandon(paste, Abandon::clipboardChanged, {});
        TextSystem::system.postKey(selectAllKey);
        clock().sleepFor(afterSelectAll, stop);
    }
    if (!readDuringPause) noteTheField(*paste, target);
    if (paste->history) {
        if (!stillOurs(paste, stop)) return abandon(paste, Abandon::clipboardChanged, {});
        if (target > 0 && !inFront(target)) return abandon(paste, Abandon::targetLeft, LeftOnClipboard::notPasted);
    }
    // The clipboard is checked and the moment noted together, on the main thread, where other clients' writes land.
    const bool posted = onMain(
        [paste] {
            Clipboard& clipboard = TextSystem::system.clipboard();
            if (clipboard.changeCount() != paste->ours) return false;
            paste->source->setTarget(clipboard.frontClient());
            const std::lock_guard lock(paste->moment.lock);
            paste->moment.posted = clock().now();
            return true;
        },
        stop, QtMainQueue::isMainThread());
    if (!posted) return abandon(paste, Abandon::clipboardChanged, {});
    TextSystem::system.postKey(pasteKey);
    return true;
}

bool pasteSteps(const std::string& text, pid_t target, bool selectAll, const std::optional<std::string>& leaving,
                std::optional<TextPaste::PasteHistory> history, std::function<void(LeftOnClipboard)> onLeftOnClipboard,
                std::optional<WindowKeys> keys, std::stop_token stop) {
    const std::string prepared = TypedText::forPaste(text);
    auto paste = std::make_shared<Paste>();
    paste->left = leaving ? TypedText::forPaste(*leaving) : prepared;
    paste->history = std::move(history);
    paste->onLeft = std::move(onLeftOnClipboard);
    paste->source = std::make_shared<PasteSource>(prepared, clock());
    paste->ownProcess = target == getpid() || (target <= 0 && inFront(getpid()));
    if (!paste->ownProcess) paste->keys = keys ? std::move(*keys) : TextSystem::system.windowKeys(target);
    awaitPreviousFetch(stop);
    if (stop.stop_requested()) throw CancellationError();
    if (!onMain([paste, prepared] { return writeThePaste(paste, prepared); }, {}, QtMainQueue::isMainThread()))
        return abandon(paste, Abandon::clipboardChanged, {});
    try {
        return typeThePaste(paste, target, selectAll, stop);
    } catch (const CancellationError&) {
        withdraw(paste);
        throw;
    }
}

}  // namespace

void TextPaste::leaveOnClipboard(Clipboard& clipboard, const std::string& text, const WindowKeys& keys) {
    clipboard.write({{{"text/plain", text}}});
    if (keys.pastesSelection()) clipboard.setSelection(text, false);
}

bool TextPaste::paste(const std::string& text, pid_t target, bool selectAll, std::optional<std::string> leaving,
                      std::optional<PasteHistory> history, std::function<void(LeftOnClipboard)> onLeftOnClipboard,
                      std::stop_token stop, std::optional<WindowKeys> keys) {
    return TextSystem::clipboardWork.run(
        [&] {
            return pasteSteps(text, target, selectAll, leaving, std::move(history), std::move(onLeftOnClipboard),
                              std::move(keys), stop);
        },
        stop);
}

void TextPaste::pasteIntoPreviousApp(const std::string& text, bool replaceAll, std::stop_token stop) {
    TextSystemCalls& system = TextSystem::system;
    const bool hidden = system.appIsActive() && TextSystem::lastTargetPid != getpid();
    if (hidden) system.hideApp();
    // Ours come back once the paste key has gone to the target, or the paste gave up.
    struct GiveBack {
        bool hidden;
        ~GiveBack() {
            if (hidden) TextSystem::system.giveBackWindows();
        }
    } const giveBack{hidden};
    paste(text, TextSystem::lastTargetPid, replaceAll, std::nullopt, std::nullopt, nullptr, stop);
}

}  // namespace tolvex
