/*
 * Runs the checks asked for by hotkey: answer() takes the context and sends it to a completion, a
 * proofreading or a copy of the selection. The slow part of each runs on a worker slot and comes
 * back through onMainIfLive to a second method, which alone touches the field and the windows. The
 * two halves are tied by field_.onDemandText: it is set before the work starts, and a result whose
 * text no longer equals it is dropped. A copied selection joins the proofreading path as a made-up
 * context that holds just the copied text.
 */
#include "InlineAssist/OnDemandCheck.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <chrono>

#include "InlineAssist/AssistLog.hpp"
#include "InlineAssist/GhostCompletion.hpp"
#include "InlineAssist/GrammarCheck.hpp"
#include "OtherApps/TextSystem.hpp"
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

// The outer limit for a copied check. copiedCheckAnswered() brings it forward to the shorter grace
// below once there is an answer.
constexpr Clock::Duration copyDeadline = 60s;
constexpr Clock::Duration answeredCopyGrace = 1s;
constexpr double pointerHeight = 18;

// Decides between the two engine calls in proofread(): "one\ntwo" goes to proofreadLines, "one
// two" to proofread. The walk has no early exit, so `found` has to keep its value once it is true.
bool hasLineBreak(std::string_view text) {
    bool found = false;
    text::forEachCodePoint(text,
                           [&found](const text::CodePoint& point) { found = found || text::isNewline(point.value); });
    return found;
}

}  // namespace

OnDemandCheck::OnDemandCheck(AssistEngine& assist, Clock& clock, AssistField& field, AssistWorkers& workers,
                             const AssistSurface& surface, GhostCompletion& ghost, GrammarCheck& grammar, Links links)
    : assist_(assist),
      clock_(clock),
      field_(field),
      workers_(workers),
      surface_(surface),
      ghost_(ghost),
      grammar_(grammar),
      links_(std::move(links)) {}

// Text that isn't blank is checked straight from the context. Blank text either ends with the
// empty notice at the pointer or, for a proofreading of another process's field that isn't secure,
// leads to a copy of the selection.
void OnDemandCheck::answer(const WatcherContext& context) {
    field_.context = context;
    const bool completing = context.request == "complete";
    if (!text::isBlank(context.text)) {
        links_.clearAll();
        // Both answers compare this with the text of their own context, so it must be set before
        // either check starts.
        field_.onDemandText = context.text;
        if (completing)
            complete(context);
        else
            proofread(context);
        return;
    }
    const CaretRect at = atPointer();
    // A completion needs the text around the caret, which a copied selection can't give. Secure
    // fields and the app's own fields are never copied from.
    if (completing || context.pid == links_.ownPid || context.secure) {
        surface_.showIndicator(IndicatorState::empty, at, completing, std::nullopt);
        return;
    }
    links_.clearAll();
    // A context without a pid falls back on the last target's pid. The deadline is absolute on
    // clock_: a copy started at 10 s runs out at 70 s unless an answer shortens it.
    field_.copiedCheck = AssistField::CopiedCheck{context.pid > 0 ? context.pid : TextSystem::lastTargetPid.load(),
                                                  clock_.now() + copyDeadline};
    copySelectionFor(context, at);
}

void OnDemandCheck::copySelectionFor(const WatcherContext& context, const CaretRect& at) {
    // The copy and the proofreading that follows use the same slot, so a newer check replaces
    // whichever of them is running. `this` is used only inside the callback that onMainIfLive
    // guards with `life`.
    workers_.replace(AssistWorkers::Slot::grammar, [this, life = workers_.life(), context, at](std::stop_token stop) {
        const auto text = TextSystem::copySelection(stop);
        AssistWorkers::onMainIfLive(life, stop, [this, context, at, text] { copied(context, at, text); });
    });
}

void OnDemandCheck::copied(const WatcherContext& context, const CaretRect& at, const std::optional<std::string>& text) {
    // No text means that the copy gave nothing to check, so the deadline is shortened here;
    // otherwise proofreadAnswered() does it after the model has answered.
    if (!text) {
        copiedCheckAnswered();
        surface_.showIndicator(IndicatorState::empty, at, false, std::nullopt);
        return;
    }
    WatcherContext selection = context;
    selection.text = *text;
    // Offsets count UTF-16 units, not bytes: a copied "né" is 3 bytes but gives 2. Cursor and
    // length are both the full length, which describes a selection of the whole text with the
    // caret at its end.
    selection.cursor = selection.selLength = long(text::utf16Length(*text));
    selection.selectionOnly = true;
    selection.base = 0;
    selection.windowed = false;
    selection.caret = at;
    if (selection.pid <= 0) selection.pid = TextSystem::lastTargetPid.load();
    field_.onDemandText = *text;
    proofread(selection);
}

void OnDemandCheck::proofread(const WatcherContext& context) {
    // The fragment may be a part of the context's text, so the later steps get both: the fragment
    // to correct and the full context to compare and place it with.
    const TextFragment fragment = TextAssist::onDemandFragment(context.text, context.cursor, context.selLength,
                                                               context.windowed, TextAssist::onDemandMaxChars);
    if (text::isBlank(fragment.text)) return;
    surface_.showIndicator(IndicatorState::busy, context.caret, false, std::nullopt);
    // Both counts are read before the engine is asked, so that uncorrected() can tell from them
    // what happened during this request.
    const std::int64_t failures = assist_.failures();
    const std::int64_t refusals = assist_.refusals();
    workers_.replace(AssistWorkers::Slot::grammar, [this, &engine = assist_, &clock = clock_, life = workers_.life(),
                                                    context, fragment, failures, refusals](std::stop_token stop) {
        const auto corrected = AssistWorkers::answerOf([&] {
            return hasLineBreak(fragment.text)
                       ? engine.proofreadLines(fragment.text, RequestPriority::user, stop)
                       : engine.proofread(fragment.text, "", RequestPriority::user, true, std::nullopt, stop);
        });
        // `clean` is only a filler when there is a correction: proofreadAnswered() looks at
        // `ending` just when `corrected` is empty.
        const auto ending = corrected ? IndicatorState::clean : GrammarCheck::uncorrected(engine, failures, refusals);
        if (ending == IndicatorState::error) {
            const std::size_t characters = TextAssist::graphemeLength(fragment.text);
            GrammarCheck::logModelError("on demand: " + std::to_string(characters) + " characters → ", engine, clock);
        }
        AssistWorkers::onMainIfLive(life, stop, [this, context, fragment, ending, corrected] {
            proofreadAnswered(context, fragment, ending, corrected);
        });
    });
}

void OnDemandCheck::proofreadAnswered(const WatcherContext& context, const TextFragment& fragment,
                                      IndicatorState uncorrected, const std::optional<std::string>& corrected) {
    copiedCheckAnswered();
    // The field's on-demand text was replaced or reset while the model ran, so the correction no
    // longer belongs to it. The busy pill still has to go, as it doesn't hide itself.
    if (field_.onDemandText != context.text) {
        grammar_.hideIndicator();
        return;
    }
    if (!corrected) {
        field_.onDemandText.reset();
        grammar_.showUncorrected(uncorrected, context.caret);
        return;
    }
    grammar_.hideIndicator();
    // The issue carries a pid to paste into only when the correction replaces the selection by
    // pasting. Its caret is the opposite case, set only when nothing was selected.
    const bool pastes = TextAssist::onDemandPastesOverSelection(fragment, context.selLength, context.selectionOnly);
    // The on-demand text stays: the card outlives repeated contexts.
    grammar_.offer(GrammarIssue{.id = 0,
                                .fragment = fragment,
                                .corrected = *corrected,
                                .onDemand = true,
                                .pasteOverSelection = pastes ? std::optional(context.pid) : std::nullopt,
                                .base = context.base,
                                .caret = context.selLength > 0 ? std::nullopt : std::optional(context.cursor),
                                .pid = context.pid},
                   context.caret);
}

void OnDemandCheck::complete(const WatcherContext& context) {
    // A completion continues the text before the caret, so a selection or a caret at offset 0 ends
    // here, before the busy pill shows.
    if (context.selLength > 0 || context.cursor <= 0) return;
    surface_.showIndicator(IndicatorState::busy, context.caret, true, std::nullopt);
    const std::int64_t failures = assist_.failures();
    assistCompletionAsked(context.pid, text::utf16Length(context.before()), true);
    workers_.replace(AssistWorkers::Slot::ghost, [this, &engine = assist_, life = workers_.life(), context,
                                                  failures](std::stop_token stop) {
        const auto suggestion =
            AssistWorkers::answerOf([&] { return engine.complete(context.before(), context.after(), true, stop); });
        AssistWorkers::onMainIfLive(
            life, stop, [this, context, failures, suggestion] { completed(context, failures, suggestion); });
    });
}

void OnDemandCheck::completed(const WatcherContext& context, std::int64_t failures,
                              const std::optional<GhostSuggestion>& suggestion) {
    // The busy pill goes first, whatever the outcome, so that a stale or empty answer doesn't
    // leave it on screen.
    grammar_.hideIndicator();
    if (field_.onDemandText != context.text) return;
    if (suggestion) {
        ghost_.show(*suggestion, context);  // the on-demand text stays until the ghost is accepted or typed over
        return;
    }
    field_.onDemandText.reset();
    // No suggestion is not an error in itself. The error shows only if the engine's failure count
    // moved since complete() read it, say from 3 to 4.
    if (assist_.failures() != failures) grammar_.showModelError(context.caret, true);
}

// The earlier time wins, so an answer never extends the deadline. With a limit at 60 s, an answer
// at 5 s moves it to 6 s, while one at 59.5 s leaves it at 60 s.
void OnDemandCheck::copiedCheckAnswered() {
    if (field_.copiedCheck)
        field_.copiedCheck->until = std::min(field_.copiedCheck->until, clock_.now() + answeredCopyGrace);
}

CaretRect OnDemandCheck::atPointer() {
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Qt keeps each screen's origin and divides the distance from it by the screen's ratio; fieldwatch does not.
    const QPointF origin = screen ? QPointF(screen->geometry().topLeft()) : QPointF();
    const double ratio = screen ? screen->devicePixelRatio() : 1;
    // Only the distance from the screen's origin is scaled. With an origin of 1920, a ratio of 2
    // and the pointer at 2020, x becomes 1920 + 100 * 2 = 2120, and the height 18 * 2 = 36.
    return CaretRect{.x = origin.x() + (pointer.x() - origin.x()) * ratio,
                     .y = origin.y() + (pointer.y() - origin.y()) * ratio,
                     .h = pointerHeight * ratio,
                     .fontSize = std::nullopt,
                     .fontFamily = std::nullopt,
                     .source = std::nullopt};
}

}  // namespace tolvex
