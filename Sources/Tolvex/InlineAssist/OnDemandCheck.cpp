// The two hotkeys' checks: a proofreading of the text around the caret or of the selection, a completion at the
// caret, and for a field that cannot be read, a copy of its selection.
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <chrono>

#include "InlineAssist/AssistLog.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "OtherApps/TextSystem.hpp"
#include "State/AppState.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/GhostSuggestion.hpp"
#include "TextEngine/GrammarFragment.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;
using IndicatorState = ProofreadIndicator::State;

constexpr Clock::Duration copyDeadline = 60s;
constexpr Clock::Duration answeredCopyGrace = 1s;
constexpr double pointerHeight = 18;

bool hasLineBreak(std::string_view text) {
    bool found = false;
    text::forEachCodePoint(text,
                           [&found](const text::CodePoint& point) { found = found || text::isNewline(point.value); });
    return found;
}

}  // namespace

void InlineAssistService::onDemandContext(const WatcherContext& context) {
    context_ = context;
    const bool completing = context.request == "complete";
    if (!text::isBlank(context.text)) {
        clearAll();
        onDemandText_ = context.text;
        if (completing)
            completeOnDemand(context);
        else
            proofreadOnDemand(context);
        return;
    }
    const CaretRect at = atPointer();
    if (completing || context.pid == ownPid || context.secure) {
        surface.showIndicator(IndicatorState::empty, at, completing, std::nullopt);
        return;
    }
    clearAll();
    copiedCheck_ =
        CopiedCheck{context.pid > 0 ? context.pid : TextSystem::lastTargetPid.load(), clock_.now() + copyDeadline};
    copySelectionFor(context, at);
}

void InlineAssistService::copySelectionFor(const WatcherContext& context, const CaretRect& at) {
    replace(grammarTask_, [context, at](auto life, std::stop_token stop) {
        const auto text = TextSystem::copySelection(stop);
        onMainIfLive(life, stop,
                     [context, at, text](InlineAssistService& service) { service.copied(context, at, text); });
    });
}

void InlineAssistService::copied(const WatcherContext& context, const CaretRect& at,
                                 const std::optional<std::string>& text) {
    if (!text) {
        copiedCheckAnswered();
        surface.showIndicator(IndicatorState::empty, at, false, std::nullopt);
        return;
    }
    WatcherContext selection = context;
    selection.text = *text;
    selection.cursor = selection.selLength = long(text::utf16Length(*text));
    selection.selectionOnly = true;
    selection.base = 0;
    selection.windowed = false;
    selection.caret = at;
    if (selection.pid <= 0) selection.pid = TextSystem::lastTargetPid.load();
    onDemandText_ = *text;
    proofreadOnDemand(selection);
}

void InlineAssistService::proofreadOnDemand(const WatcherContext& context) {
    const TextFragment fragment = TextAssist::onDemandFragment(context.text, context.cursor, context.selLength,
                                                               context.windowed, TextAssist::onDemandMaxChars);
    if (text::isBlank(fragment.text)) return;
    surface.showIndicator(IndicatorState::busy, context.caret, false, std::nullopt);
    const std::int64_t failures = state_.assist().failures();
    const std::int64_t refusals = state_.assist().refusals();
    replace(grammarTask_, [&engine = state_.assist(), &clock = clock_, context, fragment, failures, refusals](
                              auto life, std::stop_token stop) {
        const auto corrected = answerOf([&] {
            return hasLineBreak(fragment.text)
                       ? engine.proofreadLines(fragment.text, RequestPriority::user, stop)
                       : engine.proofread(fragment.text, "", RequestPriority::user, true, std::nullopt, stop);
        });
        const auto ending = corrected ? IndicatorState::clean : uncorrected(engine, failures, refusals);
        if (ending == IndicatorState::error) {
            const std::size_t characters = TextAssist::graphemeLength(fragment.text);
            logModelError("on demand: " + std::to_string(characters) + " characters → ", engine, clock);
        }
        onMainIfLive(life, stop, [context, fragment, ending, corrected](InlineAssistService& service) {
            service.proofreadAnswered(context, fragment, ending, corrected);
        });
    });
}

void InlineAssistService::proofreadAnswered(const WatcherContext& context, const TextFragment& fragment,
                                            IndicatorState uncorrected, const std::optional<std::string>& corrected) {
    copiedCheckAnswered();
    if (onDemandText_ != context.text) {
        hideIndicator();
        return;
    }
    if (!corrected) {
        onDemandText_.reset();
        showUncorrected(uncorrected, context.caret);
        return;
    }
    hideIndicator();
    const bool pastes = TextAssist::onDemandPastesOverSelection(fragment, context.selLength, context.selectionOnly);
    issue_ = GrammarIssue{.id = ++issueSeq_,
                          .fragment = fragment,
                          .corrected = *corrected,
                          .onDemand = true,
                          .pasteOverSelection = pastes ? std::optional(context.pid) : std::nullopt,
                          .base = context.base,
                          .caret = context.selLength > 0 ? std::nullopt : std::optional(context.cursor),
                          .pid = context.pid};
    showCard(fragment.text, *corrected, context.caret);  // onDemandText_ stays: the card outlives repeated contexts
}

void InlineAssistService::completeOnDemand(const WatcherContext& context) {
    if (context.selLength > 0 || context.cursor <= 0) return;
    surface.showIndicator(IndicatorState::busy, context.caret, true, std::nullopt);
    const std::int64_t failures = state_.assist().failures();
    assistCompletionAsked(context.pid, text::utf16Length(context.before()), true);
    replace(ghostTask_, [&engine = state_.assist(), context, failures](auto life, std::stop_token stop) {
        const auto suggestion =
            answerOf([&] { return engine.complete(context.before(), context.after(), true, stop); });
        onMainIfLive(life, stop, [context, failures, suggestion](InlineAssistService& service) {
            service.completedOnDemand(context, failures, suggestion);
        });
    });
}

void InlineAssistService::completedOnDemand(const WatcherContext& context, std::int64_t failures,
                                            const std::optional<GhostSuggestion>& suggestion) {
    hideIndicator();
    if (onDemandText_ != context.text) return;
    if (suggestion) {
        showSuggestion(*suggestion, context);  // onDemandText_ stays until the ghost is accepted or typed over
        return;
    }
    onDemandText_.reset();
    if (state_.assist().failures() != failures) showModelError(context.caret, true);
}

void InlineAssistService::showModelError(const CaretRect& caret, bool completing) {
    std::optional<int> retryIn;
    const AssistStatus status = state_.assist().status();
    if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value)) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(limited->until - clock_.now());
        retryIn = int(std::max<std::chrono::seconds::rep>(left.count(), 1));
    }
    surface.showIndicator(IndicatorState::error, caret, completing, retryIn);
}

IndicatorState InlineAssistService::uncorrected(const AssistEngine& engine, std::int64_t failures,
                                                std::int64_t refusals) {
    if (engine.refusals() != refusals) return IndicatorState::refused;
    return engine.failures() != failures ? IndicatorState::error : IndicatorState::clean;
}

void InlineAssistService::showUncorrected(IndicatorState state, const CaretRect& caret) {
    if (state == IndicatorState::error)
        showModelError(caret, false);
    else
        surface.showIndicator(state, caret, false, std::nullopt);
}

void InlineAssistService::copiedCheckAnswered() {
    if (copiedCheck_) copiedCheck_->until = std::min(copiedCheck_->until, clock_.now() + answeredCopyGrace);
}

CaretRect InlineAssistService::atPointer() {
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Qt keeps each screen's origin and divides the distance from it by the screen's ratio; fieldwatch does not.
    const QPointF origin = screen ? QPointF(screen->geometry().topLeft()) : QPointF();
    const double ratio = screen ? screen->devicePixelRatio() : 1;
    return CaretRect{.x = origin.x() + (pointer.x() - origin.x()) * ratio,
                     .y = origin.y() + (pointer.y() - origin.y()) * ratio,
                     .h = pointerHeight * ratio,
                     .fontSize = std::nullopt,
                     .fontFamily = std::nullopt,
                     .source = std::nullopt};
}

}  // namespace tolvex
