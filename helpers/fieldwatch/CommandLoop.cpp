#include "CommandLoop.hpp"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "FieldwatchLog.hpp"
#include "Output.hpp"
#include "Text/LineReader.hpp"
#include "Text/Utf16.hpp"
#include "TypableText.hpp"

namespace tolvex::fieldwatch {

namespace {

using namespace std::chrono_literals;

constexpr auto afterBackspaces = 20ms;
constexpr auto selectionReadBack = 30ms;
constexpr int caretChecks = 75;
constexpr auto caretCheckPause = 20ms;

const FieldwatchLog& log() { return FieldwatchLog::shared(); }

}  // namespace

CommandLoop::CommandLoop(Parts parts) : parts_(parts) {}

void CommandLoop::run() {
    LineReader reader(STDIN_FILENO, longestCommandLine);
    while (const auto line = reader.next()) {
        if (line->tooLong) {
            Output::line("{\"type\":\"command_failed\",\"reason\":\"tooLong\"}");
            continue;
        }
        const auto command = parseCommand(line->text);
        if (command && !perform(*command)) return;
    }
    // The main thread ends the program, as for QUIT.
    parts_.loop.stop();
}

bool CommandLoop::perform(const Command& command) {
    auto& state = parts_.state;
    // The next command finds the watcher as the overlays and the automatic switch ask for.
    if (const auto* overlays = std::get_if<StateCommand>(&command)) {
        // Both change at once for the watcher: a key between the two would find neither overlay shown.
        parts_.tap.update([&] {
            state.ghostVisible = overlays->ghostVisible;
            state.cardVisible = overlays->cardVisible;
        });
    } else if (const auto* automatic = std::get_if<AutoCommand>(&command)) {
        state.automatic = automatic->automatic;
        log().debug("automatic: %d", automatic->automatic ? 1 : 0);
        parts_.tap.update();
    } else if (const auto* typing = std::get_if<TypeCommand>(&command)) {
        type(*typing);
    } else if (const auto* replacement = std::get_if<ReplaceRangeCommand>(&command)) {
        replaceRange(*replacement);
    } else if (const auto* inspection = std::get_if<InspectCommand>(&command)) {
        parts_.atspi.post([this, id = inspection->requestId] { parts_.inspector.inspect(id, 0); });
    } else {
        parts_.loop.stop();
        return false;
    }
    return true;
}

Typist& CommandLoop::typist() {
    if (!typist_ || !typist_->available()) typist_ = std::make_unique<Typist>(parts_.spares, parts_.state.injected);
    return *typist_;
}

void CommandLoop::type(const TypeCommand& command) {
    auto& state = parts_.state;
    const std::u16string text = text::toUtf16(command.text);
    log().activity("TYPE del=%d len=%lu", command.deleteCount, static_cast<unsigned long>(text.size()));
    state.ghostVisible = false;
    if (state.hold.takeCancelled()) {
        log().debug("TYPE: a click came before it, nothing typed");
    } else {
        parts_.target.bringToFront();
        if (parts_.target.inFront()) {
            if (command.deleteCount > 0) {
                typist().backspaces(command.deleteCount);
                std::this_thread::sleep_for(afterBackspaces);
            }
            typist().type(typableText(text));
        } else {
            log().debug("TYPE: the suggestion's app is not in front, nothing typed");
        }
        // The held keys follow the text, and the keys typed after them follow them: one thread passes them all on.
        parts_.tap.releaseHold();
        return;
    }
    parts_.tap.requestUpdate();
}

void CommandLoop::replaceRange(const ReplaceRangeCommand& command) {
    auto& state = parts_.state;
    const std::u16string text = typableText(text::toUtf16(command.text));
    log().activity("REPLACE_RANGE start=%ld len=%ld del=%d caret=%ld", command.start, command.length,
                   command.deleteCount, command.caret);
    state.ghostVisible = false;
    state.cardVisible = false;
    parts_.tap.requestUpdate();
    parts_.target.bringToFront();
    if (!parts_.target.inFront()) {
        log().debug("REPLACE_RANGE: the fix's app is not in front, nothing typed");
        reportNotReplaced("notInFront");
        return;
    }
    if (command.length > 0 && replaceSelection(command, text)) return;
    if (command.deleteCount < 0) {
        log().debug("REPLACE_RANGE: the range could not be selected, nothing typed");
        reportNotReplaced("notSelected");
        return;
    }
    if (command.deleteCount > 0) {
        typist().backspaces(command.deleteCount);
        std::this_thread::sleep_for(afterBackspaces);
    }
    typist().type(text);
}

bool CommandLoop::replaceSelection(const ReplaceRangeCommand& command, const std::u16string& text) {
    const pid_t target = parts_.state.lastTargetPid;
    const TextRange wanted{command.start, command.length};
    // The focused element of the target, with its whole text for converting positions.
    struct Field {
        platform::AtspiElement element;
        FieldText text;
    };
    auto field = [this, target]() -> std::optional<Field> {
        auto element = Inspector::textSource(parts_.workspace.focusedElement(parts_.workspace.frontmost()));
        if (!element || element.pid() != target) return std::nullopt;
        FieldText text = readWholeText(element, offsetUnitOf(element));
        return Field{std::move(element), std::move(text)};
    };
    std::optional<TextRange> before;  // the field's own selection or caret, in AT-SPI offsets
    const bool selected = parts_.atspi.sync([&] {
        const auto found = field();
        if (!found) return false;
        before = found->element.selection();
        const long start = found->text.offset(wanted.location);
        return found->element.setSelection(start, found->text.offset(wanted.end()));
    });
    if (selected) std::this_thread::sleep_for(selectionReadBack);
    const bool verified = selected && parts_.atspi.sync([&] {
        const auto found = field();
        const auto read = found ? found->element.selection() : std::nullopt;
        if (!read) return false;
        const auto location = found->text.position(read->location);
        const auto end = found->text.position(read->end());
        return location && end && TextRange{*location, *end - *location} == wanted;
    });
    if (!verified) {
        // A range the field clamped or refused leaves the user's selection as it was.
        if (before) parts_.atspi.sync([&] { restoreSelection(*before); });
        return false;
    }
    typist().type(text);
    if (command.caret >= 0) placeCaretAfter(command.start + static_cast<long>(text.size()), command.caret);
    return true;
}

void CommandLoop::restoreSelection(const TextRange& range) {
    const auto element = Inspector::textSource(parts_.workspace.focusedElement(parts_.workspace.frontmost()));
    if (!element || element.pid() != parts_.state.lastTargetPid) return;
    if (range.length == 0)
        element.setCaret(range.location);
    else
        element.setSelection(range.location, range.end());
}

void CommandLoop::reportNotReplaced(std::string_view reason) {
    Output::line(std::string("{\"type\":\"replace_failed\",\"reason\":\"") + std::string(reason) + "\"}");
}

void CommandLoop::placeCaretAfter(long target, long caret) {
    const pid_t pid = parts_.state.lastTargetPid;
    for (int check = 0; check < caretChecks; ++check) {
        std::this_thread::sleep_for(caretCheckPause);
        enum class Step { stop, wait };
        const Step step = parts_.atspi.sync([&] {
            const auto element = Inspector::textSource(parts_.workspace.focusedElement(parts_.workspace.frontmost()));
            if (!element || element.pid() != pid) return Step::stop;
            const FieldText text = readWholeText(element, offsetUnitOf(element));
            const auto read = element.selection();
            if (!read || read->length != 0 || text.position(read->location) != target) return Step::wait;
            element.setCaret(text.offset(caret));
            return Step::stop;
        });
        if (step == Step::stop) return;
    }
}

}  // namespace tolvex::fieldwatch
