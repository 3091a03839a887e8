#include "Inspector.hpp"

#include <atspi/atspi.h>

#include <algorithm>
#include <deque>
#include <exception>

#include "FieldwatchLog.hpp"
#include "Output.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr int secureAncestors = 3;
constexpr int parentWalk = 4;
constexpr int childSearchLimit = 400;
constexpr int editableAncestorWalk = 10;
constexpr int noElementRetries = 2;
constexpr long noElementDelayMs = 250;
constexpr int noTextRetries = 3;

const FieldwatchLog& log() { return FieldwatchLog::shared(); }

FieldText makeFieldText(std::string text, platform::OffsetUnit unit, long firstOffset, long base, bool windowed) {
    FieldText result;
    result.offsets = platform::TextOffsets(unit, text::toUtf16(text));
    result.text = std::move(text);
    result.firstOffset = firstOffset;
    result.base = base;
    result.windowed = windowed;
    return result;
}

bool isTextFieldRole(int role) {
    return role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_PASSWORD_TEXT ||
           role == ATSPI_ROLE_COMBO_BOX || role == ATSPI_ROLE_EDITBAR;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string result;
    for (const auto& part : parts) result += (result.empty() ? "" : " > ") + part;
    return result;
}

// The delay before another try at finding text: 180, 330, 540, 810 ms.
long noTextDelayMs(int attempt) { return 30L * attempt * attempt + 120L * attempt + 180; }

}  // namespace

std::optional<long> FieldText::position(long offset) const {
    const long relative = offset - firstOffset;
    if (relative < 0 || relative > offsets.offsetCount()) return std::nullopt;
    return base + offsets.position(relative);
}

long FieldText::offset(long position) const { return firstOffset + offsets.offset(position - base); }

std::string readElementText(const platform::AtspiElement& element) {
    if (auto text = element.text(0, -1); text && !text->empty()) return *text;
    const auto count = element.characterCount();
    if (!count || *count < 1 || *count > wholeTextLimit) return "";
    return element.text(0, *count).value_or("");
}

FieldText readWholeText(const platform::AtspiElement& element, platform::OffsetUnit unit) {
    return makeFieldText(readElementText(element), unit, 0, 0, false);
}

FieldText readFieldText(const platform::AtspiElement& element, platform::OffsetUnit unit) {
    auto whole = [&] { return readWholeText(element, unit); };
    const auto count = element.characterCount();
    if (!count || *count <= windowThreshold) return whole();
    const auto window = textWindow(*count, element.selection());
    if (!window) return whole();
    const auto text = element.text(window->location, window->end());
    if (!text || platform::offsetLength(unit, *text) != window->length) return whole();
    long base = window->location;
    if (unit == platform::OffsetUnit::codePoint && window->location > 0) {
        // The window's UTF-16 position needs the text before it.
        const auto before = element.text(0, window->location);
        if (!before || platform::offsetLength(unit, *before) != window->location) return whole();
        base = static_cast<long>(text::utf16Length(*before));
    }
    return makeFieldText(*text, unit, window->location, base, true);
}

bool isSecureElement(const platform::AtspiElement& element) {
    platform::AtspiElement current = element;
    for (int level = 0; current && level <= secureAncestors; ++level) {
        if (current.role() == ATSPI_ROLE_PASSWORD_TEXT) return true;
        current = current.parent();
    }
    return false;
}

platform::OffsetUnit offsetUnitOf(const platform::AtspiElement& element) {
    return platform::offsetUnitOfToolkit(element.application().toolkitName());
}

Inspector::Inspector(SharedState& state, platform::Workspace& workspace, platform::AtspiThread& thread)
    : state_(state), workspace_(workspace), thread_(thread) {}

void Inspector::inspect(const std::optional<std::string>& request, int attempt) {
    try {
        inspectFocused(request, attempt);
    } catch (const std::exception& error) {
        log().debug("inspect: exception: %s", error.what());
    }
}

void Inspector::write(const std::string& context) {
    std::lock_guard guard(state_.burstLock);
    Output::line(context);
    // The next key of a burst is reported again: the service takes this context for the text before it.
    state_.burstReported = false;
}

void Inspector::again(const std::optional<std::string>& request, int attempt, long delayMs) {
    thread_.postAfter(std::chrono::milliseconds(delayMs), [this, request, attempt] { inspect(request, attempt); });
}

void Inspector::inspectFocused(const std::optional<std::string>& request, int attempt) {
    const auto front = workspace_.frontmost();
    const platform::AtspiElement element = workspace_.focusedElement(front);
    if (request && attempt <= noElementRetries && !element) return again(request, attempt + 1, noElementDelayMs);
    state_.targetAppPid = front ? front->pid : 0;
    const std::string applicationName = front ? front->name : "?";
    if (!element) {
        if (request) write(noElementJson(*request, applicationName));
        return;
    }
    const pid_t pid = element.pid();
    if (pid > 0) state_.lastTargetPid = pid;
    if (request && isSecureElement(element)) {
        log().activity("inspect: password field (pid %d), nothing read", pid);
        write(secureJson(pid, *request));
        return;
    }

    const platform::OffsetUnit unit = offsetUnitOf(element);
    FieldText text = readFieldText(element, unit);
    if (request && text::isBlank(text.text)) text = makeFieldText("", unit, 0, 0, false);
    platform::AtspiElement source = element;
    bool selectionOnly = false;
    if (request && text.text.empty()) {
        std::vector<std::string> path{element.roleName()};
        auto found = search(element, unit, path);
        if (!found) {
            if (attempt <= noTextRetries) {
                log().activity("inspect: no text yet (attempt %d, %s)", attempt, joined(path).c_str());
                return again(request, attempt + 1, noTextDelayMs(attempt));
            }
            log().activity("inspect: no text in %s: %s", applicationName.c_str(), joined(path).c_str());
            write(noTextFoundJson(pid, *request, applicationName, path));
            return;
        }
        source = std::move(found->element);
        text = std::move(found->text);
        selectionOnly = found->selectionOnly;
    }
    if (!text.text.empty() && isSecureElement(source)) text = makeFieldText("", unit, 0, 0, false);
    if (text.text.empty()) {
        log().activity("context: no text (role %s, pid %d)", element.roleName().c_str(), pid);
        write(noTextJson(pid, request));
        return;
    }
    report(source, text, selectionOnly, pid, request);
}

std::optional<Inspector::Found> Inspector::search(const platform::AtspiElement& focused, platform::OffsetUnit unit,
                                                  std::vector<std::string>& path) {
    auto foundIn = [&](const platform::AtspiElement& element) {
        return Found{element, readWholeText(element, unit), false};
    };

    // 1. The editable region the element lies in: its nearest editable ancestor, then the top of that region.
    platform::AtspiElement nearest;
    platform::AtspiElement highest;
    platform::AtspiElement current = focused.parent();
    for (int level = 0; current && level < editableAncestorWalk; ++level) {
        const bool editable = current.hasState(ATSPI_STATE_EDITABLE) && current.hasText();
        if (editable && !nearest) nearest = current;
        if (editable) highest = current;
        if (!editable && nearest) break;
        current = current.parent();
    }
    const std::pair<const char*, platform::AtspiElement*> ancestors[] = {{"editableAncestor", &nearest},
                                                                         {"highestEditableAncestor", &highest}};
    for (const auto& [name, ancestor] : ancestors) {
        if (*ancestor && !readElementText(*ancestor).empty()) {
            path.push_back(std::string(name) + ":" + ancestor->roleName());
            return foundIn(*ancestor);
        }
    }

    // 2. A text field a few levels up.
    current = focused.parent();
    for (int level = 0; current && level < parentWalk; ++level) {
        path.push_back("parent:" + current.roleName());
        if (isTextFieldRole(current.role()) && !readElementText(current).empty()) return foundIn(current);
        current = current.parent();
    }

    // 3. A text field below it, a focused one first.
    std::deque<platform::AtspiElement> queue{focused};
    platform::AtspiElement remembered;
    int visited = 0;
    while (!queue.empty() && visited < childSearchLimit) {
        platform::AtspiElement element = std::move(queue.front());
        queue.pop_front();
        ++visited;
        if (!(element == focused) && isTextFieldRole(element.role()) && !readElementText(element).empty()) {
            if (element.hasState(ATSPI_STATE_FOCUSED)) {
                path.push_back("child-focused:" + element.roleName());
                return foundIn(element);
            }
            if (!remembered) remembered = element;
        }
        const int children = element.childCount();
        for (int i = 0; i < children; ++i) queue.push_back(element.child(i));
    }
    path.push_back("children:" + std::to_string(visited) + (remembered ? "+text" : ""));
    if (remembered) return foundIn(remembered);

    // 4. The selected text of the element itself.
    if (const auto selection = focused.selection(); selection && selection->length > 0) {
        auto selected = focused.text(selection->location, selection->end());
        if (selected && !selected->empty()) {
            return Found{focused, makeFieldText(*selected, unit, selection->location, 0, false), true};
        }
    }
    return std::nullopt;
}

platform::AtspiElement Inspector::textSource(const platform::AtspiElement& focused) {
    if (!focused || !readElementText(focused).empty()) return focused;
    std::vector<std::string> path;
    auto found = search(focused, offsetUnitOf(focused), path);
    return found && !found->selectionOnly ? std::move(found->element) : focused;
}

void Inspector::report(const platform::AtspiElement& element, const FieldText& text, bool selectionOnly, pid_t pid,
                       const std::optional<std::string>& request) {
    std::optional<TextRange> selection;
    if (!selectionOnly) {
        if (const auto read = element.selection(); read && read->length >= 0) {
            const long lastOffset = text.firstOffset + text.offsets.offsetCount();
            const auto location = text.position(read->location);
            const auto end = text.position(std::min(read->end(), lastOffset));
            if (location && end) selection = TextRange{*location, std::max(*end - *location, 0L)};
        }
    }
    const auto place = cursorPlace(text.base, text.units(), selection, selectionOnly);

    FieldContext context;
    context.text = text.text;
    context.cursor = place.cursor;
    context.selectionLength = place.selection.length;
    if (text.windowed) context.base = text.base;
    placeCaret(element, text, place.end, context);
    const long fontOffset = text.offset(place.end >= 2 ? place.end - 1 : 0);
    context.fontSize = element.fontSize(fontOffset).value_or(0);
    context.fontFamily = element.fontFamily(fontOffset);
    context.pid = pid;
    context.request = request;
    context.selectionOnly = selectionOnly;
    log().activity("context: len=%lu cursor=%ld caret=(%.1f,%.1f,h=%.1f) src=%s font=%.1f",
                   static_cast<unsigned long>(text.units()), context.cursor, context.caretX, context.caretY,
                   context.caretHeight, context.caretSource.c_str(), context.fontSize);
    write(contextJson(context));
}

void Inspector::placeCaret(const platform::AtspiElement& element, const FieldText& text, long end,
                           FieldContext& context) {
    const auto& units = text.offsets.text();
    const long cursor = end - text.base;
    const long textEnd = text.base + text.units();
    // The bounds of a UTF-16 range, when usable for a caret; one character is measured on its own.
    auto bounds = [&](long location, long length) -> std::optional<Rect> {
        if (location < 0) return std::nullopt;
        const long start = text.offset(location);
        std::optional<Rect> rect;
        if (length == 0) {
            rect = element.rangeBounds(start, start);
        } else {
            const long stop = std::max(text.offset(location + length), start + 1);
            rect = stop == start + 1 ? element.characterBounds(start) : element.rangeBounds(start, stop);
        }
        if (!rect || !isUsableCaretBounds(*rect)) return std::nullopt;
        // A single-line field that measures from its corner: where it draws the character.
        if (length == 1 && !element.hasState(ATSPI_STATE_MULTI_LINE)) {
            if (const auto frame = element.frame(); frame && isCornerAnchored(*rect, *frame)) {
                const double middle = frame->y + frame->height / 2;
                return drawnBox(*rect, *frame, start, [&](double x) { return element.offsetAtPoint(x, middle); });
            }
        }
        return rect;
    };
    auto place = [&](double x, const Rect& rect, const char* source) {
        context.caretX = x;
        context.caretY = rect.y;
        context.caretHeight = rect.height;
        context.caretSource = source;
    };

    const char16_t previous = cursor > 0 && cursor <= static_cast<long>(units.size()) ? units[cursor - 1] : 0;
    if (end > 0 && previous != u'\n' && previous != u'\r') {
        if (auto rect = bounds(end - 1, 1); rect && rect->width < 80)
            return place(rect->x + rect->width, *rect, "char");
    }
    if (auto rect = bounds(end, 0); rect && rect->width <= 4) return place(rect->x, *rect, "insertion");
    if (end < textEnd) {
        if (auto rect = bounds(end, 1); rect && rect->width < 80) return place(rect->x, *rect, "char");
    }
    if (auto frame = element.frame(); frame && frame->width > 0 && frame->height > 0) {
        const Rect caret = estimateCaretInFrame(units, cursor, *frame);
        return place(caret.x, caret, "estimate");
    }
    const Rect mouse = workspace_.pointer().value_or(Rect{});
    place(mouse.x, Rect{mouse.x, mouse.y, 0, 20}, "mouse");
}

}  // namespace tolvex::fieldwatch
