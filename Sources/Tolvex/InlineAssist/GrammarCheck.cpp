#include "InlineAssist/GrammarCheck.hpp"

#include <algorithm>
#include <chrono>

#include "App/DebugLog.hpp"
#include "InlineAssist/AssistLog.hpp"
#include "InlineAssist/GhostCompletion.hpp"
#include "OtherApps/TextPaste.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Text/Base64.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/GrammarFragment.hpp"
#include "TextEngine/TypedText.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

constexpr Clock::Duration afterSpaceDelay = 250ms;
constexpr Clock::Duration afterWordDelay = 700ms;
constexpr Clock::Duration busyDelay = 300ms;
constexpr Clock::Duration fixAnswerTimeout = 2s;
constexpr std::size_t mostDismissed = 100;

void assistLog(const DebugMessage& message, bool error) { debugLog("app", message, error); }

std::string describe(const AssistStatus& status, const Clock& clock) {
    if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value)) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(limited->until - clock.now());
        return "rateLimited(for " + std::to_string(left.count()) + " s)";
    }
    if (const auto* failed = std::get_if<AssistStatus::Error>(&status.value)) return "error(" + failed->message + ")";
    return "ok";
}

// Whether the card still belongs to the field: its fragment unchanged and, for an automatic card, the caret still
// at the fragment's end.
bool cardStillFits(const GrammarIssue& issue, const WatcherContext& context) {
    const TextFragment& fragment = issue.fragment;
    const bool reachesEnd = text::utf16Length(context.text) >= std::size_t(fragment.end);
    const std::string stretch = reachesEnd ? text::utf16Substring(context.text, std::size_t(fragment.start),
                                                                  std::size_t(fragment.end - fragment.start))
                                           : std::string();
    if (!issue.onDemand && fragment.end != context.cursor) return false;
    return stretch == fragment.text;
}

// Whether `context` answers the check before a typed fix: the issue's field, its fragment still in place.
bool fixStillFits(const GrammarIssue& issue, const WatcherContext& context) {
    if (context.pid != issue.pid) return false;
    const long start = issue.base + issue.fragment.start - context.base;  // where the fragment is in this text
    const long length = long(text::utf16Length(issue.fragment.text));
    if (start < 0 || std::size_t(start + length) > text::utf16Length(context.text)) return false;
    if (text::utf16Substring(context.text, std::size_t(start), std::size_t(length)) != issue.fragment.text)
        return false;
    // A selection would be typed over; only the one over the fragment itself, which the fix replaces, may stay.
    const long end = start + length;
    if (context.selLength > 0 && !(issue.onDemand && context.cursor == end && context.selLength == length))
        return false;
    return issue.onDemand || context.cursor == end;
}

}  // namespace

GrammarCheck::GrammarCheck(AssistEngine& assist, Clock& clock, AssistField& field, AssistWorkers& workers,
                           const AssistSurface& surface, GhostCompletion& ghost, Links links)
    : assist_(assist),
      clock_(clock),
      field_(field),
      workers_(workers),
      surface_(surface),
      ghost_(ghost),
      links_(std::move(links)) {}

std::optional<int> GrammarCheck::issueId() const { return issue_ ? std::optional(issue_->id) : std::nullopt; }

void GrammarCheck::follow(const WatcherContext& context) {
    if (issue_ && !cardStillFits(*issue_, context)) hideCard();
}

void GrammarCheck::rememberDismissed() {
    if (!issue_) return;
    std::string fragment = text::trimmed(issue_->fragment.text);
    dismissed_.push_back(fragment);
    if (dismissed_.size() > mostDismissed) dismissed_.pop_front();
    assist_.markCorrect(fragment);
}

void GrammarCheck::stop() {
    // A check or fix still under way belongs to a field the stopped helper no longer follows.
    workers_.cancel(AssistWorkers::Slot::grammar);
    workers_.cancel(AssistWorkers::Slot::indicator);
    workers_.cancel(AssistWorkers::Slot::fix);
    pendingFix_.reset();
}

void GrammarCheck::offer(GrammarIssue issue, const CaretRect& caret) {
    issue.id = ++issueSeq_;
    issue_ = issue;
    showCard(issue.fragment.text, issue.corrected, caret);
}

void GrammarCheck::schedule(const WatcherContext& context) {
    const auto fragment = TextAssist::selectGrammarFragment(context.text, context.cursor);
    if (!fragment) {
        workers_.cancel(AssistWorkers::Slot::grammar);
        hideIndicator();
        return;
    }
    if (issue_ && issue_->fragment.start == fragment->start && issue_->fragment.text == fragment->text) return;
    if (std::ranges::find(dismissed_, text::trimmed(fragment->text)) != dismissed_.end()) return;
    workers_.cancel(AssistWorkers::Slot::grammar);
    hideIndicator();
    const CursorWord word = TextAssist::wordAtCursor(context.before(), context.after());
    if (word.insideWord) return;  // nothing while a word is being typed
    const Clock::Duration delay = word.word.empty() ? afterSpaceDelay : afterWordDelay;
    workers_.replace(AssistWorkers::Slot::grammar, [this, &clock = clock_, life = workers_.life(), context,
                                                    fragment = *fragment, delay](std::stop_token stop) {
        clock.sleepFor(delay, stop);
        AssistWorkers::onMainIfLive(life, stop, [this, context, fragment] { run(context, fragment); });
    });
}

void GrammarCheck::run(const WatcherContext& context, const TextFragment& fragment) {
    if (!field_.isCurrent(context)) return;
    workers_.replace(
        AssistWorkers::Slot::indicator, [this, &clock = clock_, life = workers_.life(), context](std::stop_token stop) {
            clock.sleepFor(busyDelay, stop);
            AssistWorkers::onMainIfLive(life, stop, [this, context] {
                if (field_.isCurrent(context))
                    surface_.showIndicator(ProofreadIndicator::State::busy, context.caret, false, std::nullopt);
            });
        });
    const std::int64_t failures = assist_.failures();
    const std::int64_t refusals = assist_.refusals();
    // The model is asked from the same slot: this replaces the wait that brought us here.
    workers_.replace(AssistWorkers::Slot::grammar, [this, &engine = assist_, &clock = clock_, life = workers_.life(),
                                                    context, fragment, failures, refusals](std::stop_token stop) {
        const auto corrected =
            AssistWorkers::answerOf([&] { return engine.proofreadAtCursor(fragment.text, context.after(), stop); });
        const auto ending = corrected ? ProofreadIndicator::State::clean : uncorrected(engine, failures, refusals);
        if (ending == ProofreadIndicator::State::error) logModelError("grammar: ", engine, clock);
        AssistWorkers::onMainIfLive(life, stop, [this, context, fragment, corrected, ending] {
            answered(context, fragment, corrected, ending);
        });
    });
}

void GrammarCheck::answered(const WatcherContext& context, const TextFragment& fragment,
                            const std::optional<std::string>& corrected, ProofreadIndicator::State uncorrected) {
    if (!field_.isCurrent(context)) {
        hideIndicator();
        return;
    }
    const bool busyShown = surface_.indicatorVisible();
    workers_.cancel(AssistWorkers::Slot::indicator);
    if (!corrected) {
        if (busyShown) showUncorrected(uncorrected, context.caret);  // a quick answer shows nothing at all
        return;
    }
    hideIndicator();
    offer(GrammarIssue{.id = 0,
                       .fragment = fragment,
                       .corrected = *corrected,
                       .onDemand = false,
                       .pasteOverSelection = std::nullopt,
                       .base = context.base,
                       .caret = std::nullopt,
                       .pid = context.pid},
          context.caret);
}

void GrammarCheck::logModelError(const std::string& prefix, const AssistEngine& engine, const Clock& clock) {
    // A failed request is an error line, which a shipped build writes too.
    assistLog([prefix, status = engine.status(), &clock] { return prefix + "model error " + describe(status, clock); },
              true);
}

void GrammarCheck::showCard(const std::string& original, const std::string& corrected, const CaretRect& caret) {
    assistActivity([id = issueSeq_, pid = issue_ ? issue_->pid : 0, onDemand = issue_ && issue_->onDemand,
                    length = text::utf16Length(original)] {
        return "card " + std::to_string(id) + " shown" + (onDemand ? " on demand" : "") + " for pid " +
               std::to_string(pid) + ": " + std::to_string(length) + " characters";
    });
    surface_.showCard(
        text::trimmed(original), text::trimmed(corrected), caret,
        [this, life = workers_.life(), id = issueSeq_] {
            if (!life.expired()) applyFix(id);
        },
        [this, life = workers_.life()] {
            if (!life.expired()) links_.dismissAll();
        });
    links_.onScreenChanged();
}

void GrammarCheck::hideCard() {
    if (!issue_ && !surface_.cardVisible()) return;
    issue_.reset();
    pendingFix_.reset();
    workers_.cancel(AssistWorkers::Slot::fix);
    surface_.hideCard();
    links_.onScreenChanged();
}

void GrammarCheck::hideIndicator() {
    workers_.cancel(AssistWorkers::Slot::indicator);
    if (surface_.indicatorVisible()) surface_.hideIndicator();
}

void GrammarCheck::applyFix(std::optional<int> id) {
    if (!issue_ || (id && *id != issue_->id)) return;
    assistActivity([id = issue_->id] { return "card " + std::to_string(id) + " accepted"; });
    if (issue_->pasteOverSelection) {
        const GrammarIssue issue = *issue_;
        hideCard();
        ghost_.hide();
        field_.onDemandText.reset();
        pasteFix(issue);
        return;
    }
    // Keystrokes go to whatever field has the focus now: first make sure it still is the card's.
    const int pending = issue_->id;
    pendingFix_ = pending;
    links_.send("INSPECT:fix-" + std::to_string(pending));
    workers_.replace(
        AssistWorkers::Slot::fix, [this, &clock = clock_, life = workers_.life(), pending](std::stop_token stop) {
            clock.sleepFor(fixAnswerTimeout, stop);
            AssistWorkers::onMainIfLive(life, stop, [this, pending] {
                if (pendingFix_ != pending) return;
                pendingFix_.reset();  // the card stays for another try
                assistActivity(
                    [pending] { return "card " + std::to_string(pending) + " check: fieldwatch did not answer"; });
            });
        });
}

void GrammarCheck::onFixContext(const WatcherContext& context) {
    if (!pendingFix_ || !issue_ || issue_->id != *pendingFix_) return;
    if (context.request != "fix-" + std::to_string(*pendingFix_)) return;
    pendingFix_.reset();
    workers_.cancel(AssistWorkers::Slot::fix);
    const bool fits = fixStillFits(*issue_, context);
    assistActivity([id = issue_->id, fits, pid = context.pid] {
        return "card " + std::to_string(id) + " check: " +
               (fits ? "the fragment is in place" : "the field moved on (pid " + std::to_string(pid) + ")");
    });
    if (!fits) {
        hideCard();  // the field moved on: the fix no longer applies
        return;
    }
    const GrammarIssue issue = *issue_;
    const std::optional<std::string> onDemandText = field_.onDemandText;
    hideCard();
    ghost_.hide();
    field_.onDemandText.reset();
    sentFix_ = SentFix{issue, context.caret, onDemandText};
    typeFix(issue);
}

void GrammarCheck::fixNotApplied(const std::string& reason) {
    if (!sentFix_) return;
    const SentFix sent = std::move(*sentFix_);
    sentFix_.reset();
    assistActivity(
        [id = sent.issue.id, reason] {
            return "card " + std::to_string(id) +
                   " replacement refused by fieldwatch: " + (reason.empty() ? std::string("no reason given") : reason);
        },
        true);
    if (issue_ || sent.issue.id != issueSeq_) return;  // another card came meanwhile
    issue_ = sent.issue;
    field_.onDemandText = sent.onDemandText;
    showCard(sent.issue.fragment.text, sent.issue.corrected, sent.caret);
    surface_.noteFixNotApplied();
}

void GrammarCheck::typeFix(const GrammarIssue& issue) {
    const std::string typable = TypedText::forKeystrokes(issue.corrected);
    const ReplacementPlan plan =
        issue.onDemand ? TextAssist::planRangeReplacement(issue.fragment.start, issue.fragment.text, typable)
                       : TextAssist::planTailReplacement(issue.fragment.start, issue.fragment.text, typable);
    long caret = -1;
    if (issue.caret)
        if (const auto landed = TextAssist::caretAfterReplacement(plan, *issue.caret)) caret = *landed + issue.base;
    const std::string range = std::to_string(plan.start + issue.base) + ":" + std::to_string(plan.length) + ":" +
                              std::to_string(plan.deleteCount) + ":" + std::to_string(caret);
    assistActivity([id = issue.id, range, length = text::utf16Length(plan.insertText)] {
        return "card " + std::to_string(id) + " replacement sent: " + range + " with " + std::to_string(length) +
               " characters";
    });
    links_.send("REPLACE_RANGE:" + range + ":" + text::encodeBase64(plan.insertText));
}

void GrammarCheck::pasteFix(const GrammarIssue& issue) {
    const pid_t target = *issue.pasteOverSelection > 0 ? *issue.pasteOverSelection : TextSystem::lastTargetPid.load();
    if (target <= 0) {
        assistActivity([id = issue.id] { return "card " + std::to_string(id) + " not pasted: no target process"; },
                       true);
        TextSystem::system.beep();
        return;
    }
    assistActivity([id = issue.id, target] {
        return "card " + std::to_string(id) + " paste sent to pid " + std::to_string(target);
    });
    // Not kept in a slot: nothing later cancels a paste under way; it is joined with the other workers.
    workers_.detach([text = issue.corrected, target](std::stop_token stop) {
        TextPaste::paste(text, target, false, std::nullopt, std::nullopt, nullptr, stop);
    });
}

void GrammarCheck::showModelError(const CaretRect& caret, bool completing) {
    std::optional<int> retryIn;
    const AssistStatus status = assist_.status();
    if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value)) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(limited->until - clock_.now());
        retryIn = int(std::max<std::chrono::seconds::rep>(left.count(), 1));
    }
    surface_.showIndicator(ProofreadIndicator::State::error, caret, completing, retryIn);
}

ProofreadIndicator::State GrammarCheck::uncorrected(const AssistEngine& engine, std::int64_t failures,
                                                    std::int64_t refusals) {
    if (engine.refusals() != refusals) return ProofreadIndicator::State::refused;
    return engine.failures() != failures ? ProofreadIndicator::State::error : ProofreadIndicator::State::clean;
}

void GrammarCheck::showUncorrected(ProofreadIndicator::State state, const CaretRect& caret) {
    if (state == ProofreadIndicator::State::error)
        showModelError(caret, false);
    else
        surface_.showIndicator(state, caret, false, std::nullopt);
}

}  // namespace tolvex
