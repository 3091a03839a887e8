#include "OtherApps/TextSystem.hpp"

#include <string_view>

#include "Concurrency/Clock.hpp"
#include "Concurrency/OnMain.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/EmptyRead.hpp"
#include "State/QtMainQueue.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

// Waits of the copies: polls of the clipboard after Ctrl+C, and for the hotkey's modifiers.
constexpr auto pollInterval = 25ms;
constexpr int copyOrClipboardPolls = 12;
constexpr int copyPolls = 16;
constexpr auto modifiersWait = 1500ms;
constexpr auto modifiersPoll = 15ms;
constexpr std::uint16_t copyKey = 8;

// What a copy that copied nothing hands back instead.
std::string instead(const std::string& users) {
    return users.empty() ? "; the clipboard holds no text either" : "; the clipboard's own text is taken instead";
}

// A window that binds no copy key (xterm) copies a selection into PRIMARY as soon as it is made: the text is read
// there, and a restore taken over is put back at once, since nothing else will. PRIMARY outlives a window's
// selection as long as no other window takes it: only a selection owned by the client of the window in front is
// that window's. None without a selected text. Main thread.
std::optional<std::string> copiedBySelecting(const TextSystem::SavedClipboard& saved, bool pending) {
    Clipboard& clipboard = TextSystem::system.clipboard();
    if (pending) saved.putBack(clipboard, clipboard.changeCount());
    const auto owner = clipboard.selectionOwner();
    if (!owner || owner != clipboard.frontClient()) return std::nullopt;
    auto selected = clipboard.selectionText();
    if (!selected || text::isBlank(*selected)) return std::nullopt;
    return selected;
}

bool copiesBySelecting() { return TextSystem::system.windowKeys(0).copy == WindowKeys::Copy::bySelecting; }

}  // namespace

TextSystemCalls TextSystem::system = TextSystemCalls::live();
std::atomic<pid_t> TextSystem::lastTargetPid{0};
std::optional<TextSystem::PendingRestore> TextSystem::restoring;
OneAtATime TextSystem::clipboardWork;

std::optional<pid_t> TextSystem::noteFrontmost() {
    const auto pid = system.frontmostPid();
    if (pid && *pid > 0) lastTargetPid = *pid;
    return pid;
}

// Clipboard

std::pair<TextSystem::SavedClipboard, bool> TextSystem::savedBeforeUs(Clipboard& clipboard) {
    auto pending = std::exchange(restoring, std::nullopt);
    if (pending && pending->cancel) pending->cancel();
    if (pending && pending->putBackSelection) pending->putBackSelection();
    if (pending && pending->ours == clipboard.changeCount()) return {std::move(pending->saved), true};
    return {SavedClipboard::of(clipboard), false};
}

std::optional<std::string> TextSystem::clipboardText() {
    return onMain(
        []() -> std::optional<std::string> {
            Clipboard& clipboard = system.clipboard();
            const auto itemTypes = clipboard.types();
            if (itemTypes.empty()) return std::nullopt;
            if (SavedClipboard::concealedIn(clipboard, itemTypes)) return std::nullopt;
            for (const std::string& type : itemTypes.front()) {
                if (SavedClipboard::isText(type)) return clipboard.data(0, type);
            }
            return std::nullopt;
        },
        {}, QtMainQueue::isMainThread());
}

// Copies

// A copy key typed while a hotkey's key is still down goes to the hotkey's grab, not to the window, and one typed
// while a modifier is down becomes another shortcut: the copy waits until all keys are up.
void TextSystem::waitForKeysReleased(std::chrono::milliseconds timeout, std::stop_token stop) {
    Clock& clock = system.clock();
    const auto deadline = clock.now() + timeout;
    while ((system.modifiersHeld() || system.keysHeld()) && clock.now() < deadline && !stop.stop_requested())
        clock.sleepFor(modifiersPoll, stop);
}

std::string TextSystem::copyOrClipboard(std::stop_token stop) {
    struct Start {
        SavedClipboard saved;
        bool pending = false;
        std::int64_t count = 0;
    };
    const Element focused = system.focusedElement();
    const bool secure = focused && AccessibleText::isSecure(focused);
    const Start start = onMain(
        [secure] {
            Clipboard& clipboard = system.clipboard();
            auto [saved, pending] = savedBeforeUs(clipboard);
            if (secure && pending) saved.putBack(clipboard, clipboard.changeCount());
            return Start{std::move(saved), pending, clipboard.changeCount()};
        },
        stop, QtMainQueue::isMainThread());
    const std::string users = start.saved.text().value_or("");
    constexpr std::string_view read = "the copy of the selection is empty";
    if (secure) {
        EmptyRead::note(read, "no copy in a password field" + instead(users));
        return users;
    }
    if (copiesBySelecting()) {
        auto selected =
            onMain([&] { return copiedBySelecting(start.saved, start.pending); }, stop, QtMainQueue::isMainThread());
        if (!selected) EmptyRead::note(read, "the window in front holds no selection in PRIMARY" + instead(users));
        return selected.value_or(users);
    }
    system.postKey(copyKey);
    std::optional<std::string> copied;
    for (int poll = 0; poll < copyOrClipboardPolls && !copied; ++poll) {
        system.clock().sleepFor(pollInterval, stop);
        copied = onMain(
            [&]() -> std::optional<std::string> {
                if (system.clipboard().changeCount() == start.count) return std::nullopt;
                auto text = clipboardText();
                if (!text || text::isBlank(*text)) return std::nullopt;
                return text;
            },
            stop, QtMainQueue::isMainThread());
    }
    onMain(
        [&] {
            Clipboard& clipboard = system.clipboard();
            if (clipboard.changeCount() != start.count || start.pending)
                start.saved.putBack(clipboard, clipboard.changeCount());
        },
        stop, QtMainQueue::isMainThread());
    if (!copied) EmptyRead::note(read, "the copy key copied no text within 0.3 s" + instead(users));
    return copied.value_or(users);
}

std::optional<std::string> TextSystem::copyWithoutClipboard(std::stop_token stop) {
    struct Start {
        SavedClipboard saved;
        bool pending = false;
        std::int64_t count = 0;
    };
    const Start start = onMain(
        [] {
            Clipboard& clipboard = system.clipboard();
            auto [saved, pending] = savedBeforeUs(clipboard);
            return Start{std::move(saved), pending, clipboard.changeCount()};
        },
        stop, QtMainQueue::isMainThread());
    constexpr std::string_view read = "the plain copy of the selection is empty";
    if (copiesBySelecting()) {
        auto selected =
            onMain([&] { return copiedBySelecting(start.saved, start.pending); }, stop, QtMainQueue::isMainThread());
        if (!selected) EmptyRead::note(read, "the window in front holds no selection in PRIMARY");
        return selected;
    }
    system.postKey(copyKey);
    bool changed = false;
    std::optional<std::string> copied;
    for (int poll = 0; poll < copyPolls && !changed; ++poll) {
        system.clock().sleepFor(pollInterval, stop);
        changed =
            onMain([&] { return system.clipboard().changeCount() != start.count; }, stop, QtMainQueue::isMainThread());
        if (changed) copied = clipboardText();
    }
    onMain(
        [&] {
            Clipboard& clipboard = system.clipboard();
            if (clipboard.changeCount() != start.count || start.pending)
                start.saved.putBack(clipboard, clipboard.changeCount());
        },
        stop, QtMainQueue::isMainThread());
    if (!copied || text::isBlank(*copied)) {
        EmptyRead::note(read, changed ? "the copy key copied no text" : "the copy key changed nothing within 0.4 s");
        return std::nullopt;
    }
    return copied;
}

std::optional<std::string> TextSystem::copySelection(std::stop_token stop) {
    noteFrontmost();
    waitForKeysReleased(modifiersWait, stop);
    const Element focused = system.focusedElement();
    if (focused && AccessibleText::isSecure(focused)) {
        EmptyRead::note("the plain copy of the selection is empty", "no copy in a password field");
        return std::nullopt;
    }
    return clipboardWork.run([&] { return copyWithoutClipboard(stop); }, stop);
}

std::string TextSystem::captureSelectedText(bool waitForKeys, std::stop_token stop) {
    noteFrontmost();
    if (waitForKeys) waitForKeysReleased(modifiersWait, stop);
    return clipboardWork.run([&] { return copyOrClipboard(stop); }, stop);
}

TextSystem::InputContext TextSystem::readActiveInputContext(std::stop_token stop) {
    const auto front = noteFrontmost();
    const Element focused = AccessibleText::focusedOnceKeysAreUp(stop);
    constexpr std::string_view read = "the focused field gives no text";
    if (!focused) {
        EmptyRead::note(read, EmptyRead::noFocusedElement(front));
    } else {
        if (AccessibleText::isSecure(focused)) {
            EmptyRead::note(read, "it is a password field");
            return {};
        }
        const std::string whole = AccessibleText::value(focused).value_or("");
        const std::string selected = AccessibleText::selectedText(focused).value_or("");
        if (!whole.empty() || !selected.empty())
            return {
                .text = whole.empty() ? selected : whole, .selected = selected, .whole = !whole.empty(), .found = true};
        EmptyRead::note(read, "its value and its selection read empty");
    }
    const std::string copied = copySelection(stop).value_or("");
    return {.text = copied, .selected = copied, .whole = false, .found = !copied.empty()};
}

}  // namespace tolvex
