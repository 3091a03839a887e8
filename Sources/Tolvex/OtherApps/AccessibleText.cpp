#include "OtherApps/AccessibleText.hpp"

#include <atspi/atspi-constants.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "Concurrency/Clock.hpp"
#include "OtherApps/DesktopReader.hpp"
#include "OtherApps/ElementChain.hpp"
#include "OtherApps/EmptyRead.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Platform/AtspiElement.hpp"
#include "Platform/ProcessTable.hpp"
#include "Platform/TextOffsets.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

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
// The reads of an application's menus: libatspi's time-out per call, and how long the whole walk may take.
constexpr auto menuTimeout = 500ms;
constexpr auto menuLimit = 3s;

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
std::optional<HistoryField> windowField(platform::Workspace& workspace, pid_t pid) {
    if (workspace.frontWindowPid() != pid) return std::nullopt;
    const auto window = workspace.frontWindow();
    if (!window) return std::nullopt;
    return HistoryField{nullptr, window};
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

std::string AccessibleText::selectedTextViaAccessibility() {
    const auto front = TextSystem::noteFrontmost();
    const Element focused = focusedOnceKeysAreUp();
    constexpr std::string_view read = "the selection through accessibility is empty";
    if (!focused) {
        EmptyRead::note(read, EmptyRead::noFocusedElement(front));
        return {};
    }
    if (isSecure(focused)) {
        EmptyRead::note(read, "the focused field is a password field, or did not say in time whether it is one");
        return {};
    }
    const auto selected = selectedText(focused);
    if (!selected) EmptyRead::note(read, "the focused element's selection could not be read");
    if (selected && selected->empty()) EmptyRead::note(read, "nothing is selected in the focused element");
    return selected.value_or("");
}

AccessibleText::Element AccessibleText::focusedOnceKeysAreUp(std::stop_token stop) {
    return readOnceKeysAreUp(
        TextSystem::system, [] { return TextSystem::system.focusedElement(); },
        TextSystem::system.clock().now() + keysWait, stop);
}

bool AccessibleText::selectionIsWebText() {
    const Element focused = TextSystem::system.focusedElement();
    if (!focused) return false;
    return DesktopReader::shared()
        .read<bool>(focusTimeout, readLimit,
                    [focused](platform::Workspace&) { return ElementChain::isWebText(chainOf(*focused)); })
        .value_or(false);
}

bool AccessibleText::isSecure(const Element& element) {
    if (!element) return false;
    // A read that does not answer in time counts as secure: nothing is read from a field that may be a password's.
    return DesktopReader::shared()
        .read<bool>(focusTimeout, readLimit,
                    [element](platform::Workspace&) { return ElementChain::isSecure(chainOf(*element)); })
        .value_or(true);
}

std::optional<std::string> AccessibleText::value(const Element& element) {
    if (!element) return std::nullopt;
    return DesktopReader::shared().read<std::string>(focusTimeout, readLimit,
                                                     [element](platform::Workspace&) { return element->text(0, -1); });
}

std::optional<std::string> AccessibleText::selectedText(const Element& element) {
    if (!element) return std::nullopt;
    return DesktopReader::shared().read<std::string>(focusTimeout, readLimit,
                                                     [element](platform::Workspace&) -> std::optional<std::string> {
                                                         const auto selection = element->selection();
                                                         if (!selection) return std::nullopt;
                                                         if (selection->length <= 0) return std::string();
                                                         return element->text(selection->location, selection->end());
                                                     });
}

std::optional<std::string> AccessibleText::textBeforeCaret(pid_t pid, const Element& noted) {
    if (pid <= 0) return std::nullopt;
    const Element focused = TextSystem::system.frontmostPid() == pid ? TextSystem::system.focusedElement() : noted;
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

std::optional<HistoryField> AccessibleText::historyField(pid_t pid) {
    if (!TextSystem::system.isTrusted() || TextSystem::system.frontmostPid() != pid) return std::nullopt;
    return TextSystem::system.historyField(pid);
}

std::optional<HistoryField> AccessibleText::startingHistoryField(const TextSystemCalls& record, pid_t pid,
                                                                 std::stop_token stop) {
    return readOnceKeysAreUp(
        record, [&] { return record.historyField(pid); }, Clock::Instant::max(), stop);
}

std::optional<std::string> AccessibleText::applicationName(pid_t pid) {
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

AccessibleText::Element AccessibleText::liveFocusedElement() {
    return DesktopReader::shared()
        .read<AccessibleText::Element>(focusTimeout, readLimit,
                                       [until = Clock::real().now() + newcomerWait](
                                           platform::Workspace& workspace) -> std::optional<AccessibleText::Element> {
                                           auto element = focusedInFront(workspace, until);
                                           if (!element) return std::nullopt;
                                           return DesktopReader::shared().share(std::move(element));
                                       })
        .value_or(nullptr);
}

std::optional<HistoryField> AccessibleText::readHistoryField(pid_t pid) {
    return DesktopReader::shared().read<HistoryField>(
        historyTimeout, readLimit, [pid](platform::Workspace& workspace) -> std::optional<HistoryField> {
            if (pid > 0 && pid != getpid() && !workspace.application(pid)) return windowField(workspace, pid);
            auto element = focusedIn(workspace, pid, historyTimeout);
            if (!element || element.pid() != pid || !ElementChain::isHistoryField(chainOf(element)))
                return std::nullopt;
            return HistoryField{DesktopReader::shared().share(std::move(element)), std::nullopt};
        });
}

std::optional<FieldMark> AccessibleText::readFieldMark(pid_t pid) {
    return DesktopReader::shared().read<FieldMark>(
        markTimeout, readLimit, [pid](platform::Workspace& workspace) -> std::optional<FieldMark> {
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
            FieldMark mark;
            if (count) mark.characters = position(*count);
            if (selection) {
                mark.location = position(selection->location);
                mark.length = position(selection->end()) - *mark.location;
            }
            return mark;
        });
}

std::optional<bool> AccessibleText::readPasteCommandEnabled(pid_t pid) {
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
