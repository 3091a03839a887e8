#include "OtherApps/TextSystem.hpp"

#include <atspi/atspi-constants.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "App/DebugLog.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/OnMain.hpp"
#include "OtherApps/DesktopReader.hpp"
#include "OtherApps/ElementChain.hpp"
#include "Platform/AtspiElement.hpp"
#include "Platform/ProcessTable.hpp"
#include "Platform/TextOffsets.hpp"
#include "State/QtMainQueue.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

// Waits of the copies: polls of the clipboard after Ctrl+C, and for the hotkey's modifiers.
constexpr auto pollInterval = 25ms;
constexpr int copyOrClipboardPolls = 12;
constexpr int copyPolls = 16;
constexpr auto modifiersWait = 1500ms;
constexpr auto modifiersPoll = 15ms;
// The reads after a held key: polls of the keys, and how long the window takes to get its focus back after them.
constexpr auto keysPoll = 30ms;
constexpr auto focusReturn = 500ms;
// How long a quick read of the focused element waits for a held hotkey's key to be let go.
constexpr auto keysWait = 1500ms;
// libatspi's time-out per call of each read, and how long a caller waits for a whole read.
constexpr auto focusTimeout = 400ms;
constexpr auto historyTimeout = 250ms;
constexpr auto markTimeout = 500ms;
constexpr auto readLimit = 2s;
// An application started this recently may not be on the accessibility bus yet: how long, within a read, it is
// waited for, and how often it is asked again.
constexpr double newcomerAgeSeconds = 30;
constexpr auto newcomerWait = 1200ms;
constexpr auto newcomerPoll = 30ms;
// Text before the caret: how much, and the longest value read whole.
constexpr long charactersBeforeCaret = 4;
constexpr std::uint16_t copyKey = 8;
// The reads of an application's menus: libatspi's time-out per call, and how long the whole walk may take.
constexpr auto menuTimeout = 500ms;
constexpr auto menuLimit = 3s;

// The process in front, also noted as the last target; none when no window is in front.
std::optional<pid_t> noteFrontmost() {
    const auto pid = TextSystem::system.frontmostPid();
    if (pid && *pid > 0) TextSystem::lastTargetPid = *pid;
    return pid;
}

// A read that comes back empty says why in the debug log, and never what the user's text is.
void noteEmptyRead(std::string_view read, std::string_view reason) {
    debugLog("read", [&] { return std::string(read) + ": " + std::string(reason); });
}

std::string noFocusedElement(std::optional<pid_t> front) {
    if (!front || *front <= 0) return "no window in front";
    return "no focused element in the application in front (process " + std::to_string(*front) + ")";
}

// What a copy that copied nothing hands back instead.
std::string instead(const std::string& users) {
    return users.empty() ? "; the clipboard holds no text either" : "; the clipboard's own text is taken instead";
}

// A read that a held key can hide: a hotkey's key grab takes the keyboard focus from the window in front until the
// key is up, and toolkits report no focused element meanwhile. The read is made again once the keys are up (waited
// for until `keysDeadline`), while the window gets the focus back. Empty when stopped.
template <class Read>
auto readOnceKeysAreUp(const TextSystemCalls& record, const Read& read, Clock::Instant keysDeadline,
                       std::stop_token stop) -> decltype(read()) {
    auto value = read();
    if (value || !record.keysHeld()) return value;
    Clock& clock = record.clock();
    while (record.keysHeld() && clock.now() < keysDeadline) {
        if (!clock.waitUntil(clock.now() + keysPoll, stop)) return {};
    }
    const auto end = clock.now() + focusReturn;
    for (;;) {
        value = read();
        if (value || clock.now() >= end) return value;
        if (!clock.waitUntil(clock.now() + keysPoll, stop)) return {};
    }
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

// The chain of an element and its ancestors, read as far as asked. Accessibility thread.
ElementChain::Chain chainOf(const platform::AtspiElement& element) {
    auto links = std::make_shared<std::vector<platform::AtspiElement>>(1, element);
    return [links](std::size_t level) -> std::optional<ElementChain::Link> {
        while (links->size() <= level) {
            platform::AtspiElement parent = links->back().parent();
            if (!parent || parent.role() == ATSPI_ROLE_APPLICATION) return std::nullopt;
            links->push_back(std::move(parent));
        }
        const auto& link = (*links)[level];
        const int role = link.role();
        if (role == ATSPI_ROLE_INVALID) return std::nullopt;
        return ElementChain::Link{role, link.roleName()};
    };
}

platform::OffsetUnit unitOf(const platform::AtspiElement& element) {
    return platform::offsetUnitOfToolkit(element.application().toolkitName());
}

// The focused element of a process, none for our own. Accessibility thread.
platform::AtspiElement focusedIn(platform::Workspace& workspace, pid_t pid, std::chrono::milliseconds perCall) {
    if (pid <= 0 || pid == getpid()) return {};
    auto element = workspace.focusedElement(workspace.application(pid));
    DesktopReader::setCallTimeout(perCall);
    return element;
}

// The history field of an application that has no accessibility tree: its window, while in front.
std::optional<TextSystem::HistoryField> windowField(platform::Workspace& workspace, pid_t pid) {
    if (workspace.frontWindowPid() != pid) return std::nullopt;
    const auto window = workspace.frontWindow();
    if (!window) return std::nullopt;
    return TextSystem::HistoryField{nullptr, window};
}

bool justStarted(pid_t pid) {
    const auto stat = platform::ProcessTable::stat(pid);
    const auto uptime = platform::ProcessTable::read("/proc/uptime", 64);
    if (!stat || !uptime) return false;
    const double started = double(stat->startTicks) / double(platform::ProcessTable::clockTicksPerSecond());
    return std::strtod(uptime->c_str(), nullptr) - started < newcomerAgeSeconds;
}

// The focused element of the application in front, waited for when it has just started: a new application joins the
// accessibility bus a moment after its window comes up. Each is waited for once, so that one with no tree at all
// (xterm) costs the wait only the first time. Accessibility thread.
platform::AtspiElement focusedInFront(platform::Workspace& workspace, Clock::Instant until) {
    static pid_t awaited = 0;
    auto front = workspace.frontmost();
    if (!front || front->pid == getpid()) return {};
    auto element = workspace.focusedElement(front);
    if (element || front->pid == awaited || !justStarted(front->pid)) return element;
    const pid_t newcomer = awaited = front->pid;
    Clock& clock = Clock::real();
    while (!element && clock.now() < until) {
        // The bus's news of the application arrives on this thread's main context.
        while (g_main_context_iteration(g_main_context_get_thread_default(), FALSE)) {
        }
        clock.sleepFor(newcomerPoll, {});
        front = workspace.frontmost();
        if (!front || front->pid != newcomer) return {};
        element = workspace.focusedElement(front);
    }
    return element;
}

}  // namespace

TextSystemCalls TextSystem::system = TextSystemCalls::live();
std::atomic<pid_t> TextSystem::lastTargetPid{0};
std::optional<TextSystem::PendingRestore> TextSystem::restoring;
OneAtATime TextSystem::clipboardWork;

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
    const bool secure = focused && isSecure(focused);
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
        noteEmptyRead(read, "no copy in a password field" + instead(users));
        return users;
    }
    if (copiesBySelecting()) {
        auto selected =
            onMain([&] { return copiedBySelecting(start.saved, start.pending); }, stop, QtMainQueue::isMainThread());
        if (!selected) noteEmptyRead(read, "the window in front holds no selection in PRIMARY" + instead(users));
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
    if (!copied) noteEmptyRead(read, "the copy key copied no text within 0.3 s" + instead(users));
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
        if (!selected) noteEmptyRead(read, "the window in front holds no selection in PRIMARY");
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
        noteEmptyRead(read, changed ? "the copy key copied no text" : "the copy key changed nothing within 0.4 s");
        return std::nullopt;
    }
    return copied;
}

std::optional<std::string> TextSystem::copySelection(std::stop_token stop) {
    noteFrontmost();
    waitForKeysReleased(modifiersWait, stop);
    const Element focused = system.focusedElement();
    if (focused && isSecure(focused)) {
        noteEmptyRead("the plain copy of the selection is empty", "no copy in a password field");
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
    const Element focused = focusedOnceKeysAreUp(stop);
    constexpr std::string_view read = "the focused field gives no text";
    if (!focused) {
        noteEmptyRead(read, noFocusedElement(front));
    } else {
        if (isSecure(focused)) {
            noteEmptyRead(read, "it is a password field");
            return {};
        }
        const std::string whole = value(focused).value_or("");
        const std::string selected = selectedText(focused).value_or("");
        if (!whole.empty() || !selected.empty())
            return {
                .text = whole.empty() ? selected : whole, .selected = selected, .whole = !whole.empty(), .found = true};
        noteEmptyRead(read, "its value and its selection read empty");
    }
    const std::string copied = copySelection(stop).value_or("");
    return {.text = copied, .selected = copied, .whole = false, .found = !copied.empty()};
}

// Accessibility reads

std::string TextSystem::selectedTextViaAccessibility() {
    const auto front = noteFrontmost();
    const Element focused = focusedOnceKeysAreUp();
    constexpr std::string_view read = "the selection through accessibility is empty";
    if (!focused) {
        noteEmptyRead(read, noFocusedElement(front));
        return {};
    }
    if (isSecure(focused)) {
        noteEmptyRead(read, "the focused field is a password field, or did not say in time whether it is one");
        return {};
    }
    const auto selected = selectedText(focused);
    if (!selected) noteEmptyRead(read, "the focused element's selection could not be read");
    if (selected && selected->empty()) noteEmptyRead(read, "nothing is selected in the focused element");
    return selected.value_or("");
}

TextSystem::Element TextSystem::focusedOnceKeysAreUp(std::stop_token stop) {
    return readOnceKeysAreUp(
        system, [] { return system.focusedElement(); }, system.clock().now() + keysWait, stop);
}

bool TextSystem::selectionIsWebText() {
    const Element focused = system.focusedElement();
    if (!focused) return false;
    return DesktopReader::shared()
        .read<bool>(focusTimeout, readLimit,
                    [focused](platform::Workspace&) { return ElementChain::isWebText(chainOf(*focused)); })
        .value_or(false);
}

bool TextSystem::isSecure(const Element& element) {
    if (!element) return false;
    // A read that does not answer in time counts as secure: nothing is read from a field that may be a password's.
    return DesktopReader::shared()
        .read<bool>(focusTimeout, readLimit,
                    [element](platform::Workspace&) { return ElementChain::isSecure(chainOf(*element)); })
        .value_or(true);
}

std::optional<std::string> TextSystem::value(const Element& element) {
    if (!element) return std::nullopt;
    return DesktopReader::shared().read<std::string>(focusTimeout, readLimit,
                                                     [element](platform::Workspace&) { return element->text(0, -1); });
}

std::optional<std::string> TextSystem::selectedText(const Element& element) {
    if (!element) return std::nullopt;
    return DesktopReader::shared().read<std::string>(focusTimeout, readLimit,
                                                     [element](platform::Workspace&) -> std::optional<std::string> {
                                                         const auto selection = element->selection();
                                                         if (!selection) return std::nullopt;
                                                         if (selection->length <= 0) return std::string();
                                                         return element->text(selection->location, selection->end());
                                                     });
}

std::optional<std::string> TextSystem::textBeforeCaret(pid_t pid, const Element& noted) {
    if (pid <= 0) return std::nullopt;
    const Element focused = system.frontmostPid() == pid ? system.focusedElement() : noted;
    if (!focused || isSecure(focused)) return std::nullopt;
    return DesktopReader::shared().read<std::string>(
        focusTimeout, readLimit, [focused](platform::Workspace&) -> std::optional<std::string> {
            const auto selection = focused->selection();
            if (!selection || selection->location < 0) return std::nullopt;
            if (selection->location < 1) return std::string();
            const long start = std::max(0L, selection->location - charactersBeforeCaret);
            const auto before = focused->text(start, selection->location);
            if (!before) return std::nullopt;
            // Offsets count code points in some toolkits: the last four UTF-16 units, whole characters only.
            const std::u16string units = text::toUtf16(*before);
            std::size_t from = units.size() - std::min<std::size_t>(units.size(), charactersBeforeCaret);
            if (from > 0 && from < units.size() && units[from] >= 0xDC00 && units[from] <= 0xDFFF) ++from;
            return text::fromUtf16(std::u16string_view(units).substr(from));
        });
}

std::optional<TextSystem::HistoryField> TextSystem::historyField(pid_t pid) {
    if (!system.isTrusted() || system.frontmostPid() != pid) return std::nullopt;
    return system.historyField(pid);
}

std::optional<TextSystem::HistoryField> TextSystem::startingHistoryField(const TextSystemCalls& record, pid_t pid,
                                                                         std::stop_token stop) {
    return readOnceKeysAreUp(
        record, [&] { return record.historyField(pid); }, Clock::Instant::max(), stop);
}

std::optional<std::string> TextSystem::applicationName(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const auto named = DesktopReader::shared().read<std::string>(
        historyTimeout, readLimit, [pid](platform::Workspace& workspace) -> std::optional<std::string> {
            const auto application = workspace.application(pid);
            if (!application || !application->element || application->name.empty() || application->name == "?")
                return std::nullopt;
            return application->name;
        });
    if (named) return named;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!std::getline(comm, name) || name.empty()) return std::nullopt;
    return name;
}

// The live record's reads

TextSystem::Element TextSystem::liveFocusedElement() {
    return DesktopReader::shared()
        .read<TextSystem::Element>(focusTimeout, readLimit,
                                   [until = Clock::real().now() + newcomerWait](
                                       platform::Workspace& workspace) -> std::optional<TextSystem::Element> {
                                       auto element = focusedInFront(workspace, until);
                                       if (!element) return std::nullopt;
                                       return DesktopReader::shared().share(std::move(element));
                                   })
        .value_or(nullptr);
}

std::optional<TextSystem::HistoryField> TextSystem::readHistoryField(pid_t pid) {
    return DesktopReader::shared().read<TextSystem::HistoryField>(
        historyTimeout, readLimit, [pid](platform::Workspace& workspace) -> std::optional<TextSystem::HistoryField> {
            if (pid > 0 && pid != getpid() && !workspace.application(pid)) return windowField(workspace, pid);
            auto element = focusedIn(workspace, pid, historyTimeout);
            if (!element || element.pid() != pid || !ElementChain::isHistoryField(chainOf(element)))
                return std::nullopt;
            return TextSystem::HistoryField{DesktopReader::shared().share(std::move(element)), std::nullopt};
        });
}

std::optional<TextSystem::FieldMark> TextSystem::readFieldMark(pid_t pid) {
    return DesktopReader::shared().read<TextSystem::FieldMark>(
        markTimeout, readLimit, [pid](platform::Workspace& workspace) -> std::optional<TextSystem::FieldMark> {
            const auto element = focusedIn(workspace, pid, markTimeout);
            if (!element) return std::nullopt;
            const auto count = element.characterCount();
            const auto selection = element.selection();
            if (!count && !selection) return std::nullopt;
            // In UTF-16 units, whatever the toolkit counts. A field that hides its text (a password field gives
            // none) keeps the toolkit's own offsets: converted through a text that is not there they would all read
            // 0, and a paste into it would never show.
            const auto whole = element.text(0, -1);
            const platform::TextOffsets offsets(unitOf(element), text::toUtf16(whole.value_or("")));
            const bool readable = !count || offsets.offsetCount() == *count;
            const auto position = [&](long offset) { return readable ? offsets.position(offset) : offset; };
            TextSystem::FieldMark mark;
            if (count) mark.characters = position(*count);
            if (selection) {
                mark.location = position(selection->location);
                mark.length = position(selection->end()) - *mark.location;
            }
            return mark;
        });
}

std::optional<bool> TextSystem::readPasteCommandEnabled(pid_t pid) {
    if (pid <= 0 || pid == getpid()) return std::nullopt;
    return DesktopReader::shared().read<bool>(menuTimeout, menuLimit,
                                              [pid](platform::Workspace& workspace) -> std::optional<bool> {
                                                  const auto application = workspace.application(pid);
                                                  DesktopReader::setCallTimeout(menuTimeout);
                                                  if (!application || !application->element) return std::nullopt;
                                                  // The menu bars in the application's windows, a few levels down.
                                                  std::vector<platform::AtspiElement> level{application->element};
                                                  std::vector<platform::AtspiElement> bars;
                                                  for (int depth = 0; depth < 4 && bars.empty(); ++depth) {
                                                      std::vector<platform::AtspiElement> next;
                                                      for (const auto& element : level) {
                                                          const int count = element.childCount();
                                                          for (int i = 0; i < count; ++i) {
                                                              auto child = element.child(i);
                                                              if (child.role() == ATSPI_ROLE_MENU_BAR)
                                                                  bars.push_back(child);
                                                              next.push_back(std::move(child));
                                                          }
                                                      }
                                                      level = std::move(next);
                                                  }
                                                  // The bar's items, each item's menu, each menu's entries.
                                                  for (const auto& bar : bars) {
                                                      for (int item = 0; item < bar.childCount(); ++item) {
                                                          const auto title = bar.child(item);
                                                          for (int menu = 0; menu < title.childCount(); ++menu) {
                                                              const auto list = title.child(menu);
                                                              for (int entry = 0; entry < list.childCount(); ++entry) {
                                                                  const auto command = list.child(entry);
                                                                  const auto binding = command.keyBinding();
                                                                  if (binding && ElementChain::isPasteBinding(*binding))
                                                                      return command.hasState(ATSPI_STATE_SENSITIVE);
                                                              }
                                                          }
                                                      }
                                                  }
                                                  return std::nullopt;
                                              });
}

}  // namespace tolvex
