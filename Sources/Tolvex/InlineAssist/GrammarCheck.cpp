// The automatic grammar check after a pause in typing, the card, and how an accepted fix reaches the field.
#include <algorithm>
#include <chrono>

#include "App/DebugLog.hpp"
#include "InlineAssist/AssistLog.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "OtherApps/TextSystem.hpp"
#include "State/AppState.hpp"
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

void assistLog(const DebugMessage& message, bool error) { debugLog("app", message, error); }

std::string describe(const AssistStatus& status, const Clock& clock) {
    if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value)) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(limited->until - clock.now());
        return "rateLimited(for " + std::to_string(left.count()) + " s)";
    }
    if (const auto* failed = std::get_if<AssistStatus::Error>(&status.value)) return "error(" + failed->message + ")";
    return "ok";
}

}  // namespace

void InlineAssistService::scheduleGrammar(const WatcherContext& context) {
    const auto fragment = TextAssist::selectGrammarFragment(context.text, context.cursor);
    if (!fragment) {
        cancel(grammarTask_);
        hideIndicator();
        return;
    }
    if (issue_ && issue_->fragment.start == fragment->start && issue_->fragment.text == fragment->text) return;
    if (std::ranges::find(dismissed_, text::trimmed(fragment->text)) != dismissed_.end()) return;
    cancel(grammarTask_);
    hideIndicator();
    const CursorWord word = TextAssist::wordAtCursor(context.before(), context.after());
    if (word.insideWord) return;  // nothing while a word is being typed
    const Clock::Duration delay = word.word.empty() ? afterSpaceDelay : afterWordDelay;
    replace(grammarTask_, [&clock = clock_, context, fragment = *fragment, delay](auto life, std::stop_token stop) {
        clock.sleepFor(delay, stop);
        onMainIfLive(life, stop,
                     [context, fragment](InlineAssistService& service) { service.runGrammar(context, fragment); });
    });
}

void InlineAssistService::runGrammar(const WatcherContext& context, const TextFragment& fragment) {
    if (!isCurrent(context)) return;
    replace(indicatorTask_, [&clock = clock_, context](auto life, std::stop_token stop) {
        clock.sleepFor(busyDelay, stop);
        onMainIfLive(life, stop, [context](InlineAssistService& service) {
            if (service.isCurrent(context))
                service.surface.showIndicator(ProofreadIndicator::State::busy, context.caret, false, std::nullopt);
        });
    });
    const std::int64_t failures = state_.assist().failures();
    const std::int64_t refusals = state_.assist().refusals();
    // The model is asked from the same slot: this replaces the wait that brought us here.
    replace(grammarTask_, [&engine = state_.assist(), &clock = clock_, context, fragment, failures, refusals](
                              auto life, std::stop_token stop) {
        const auto corrected = answerOf([&] { return engine.proofreadAtCursor(fragment.text, context.after(), stop); });
        const auto ending = corrected ? ProofreadIndicator::State::clean : uncorrected(engine, failures, refusals);
        if (ending == ProofreadIndicator::State::error) logModelError("grammar: ", engine, clock);
        onMainIfLive(life, stop, [context, fragment, corrected, ending](InlineAssistService& service) {
            service.grammarAnswered(context, fragment, corrected, ending);
        });
    });
}

void InlineAssistService::grammarAnswered(const WatcherContext& context, const TextFragment& fragment,
                                          const std::optional<std::string>& corrected,
                                          ProofreadIndicator::State uncorrected) {
    if (!isCurrent(context)) {
        hideIndicator();
        return;
    }
    const bool busyShown = surface.indicatorVisible();
    cancel(indicatorTask_);
    if (!corrected) {
        if (busyShown) showUncorrected(uncorrected, context.caret);  // a quick answer shows nothing at all
        return;
    }
    hideIndicator();
    issue_ = GrammarIssue{.id = ++issueSeq_,
                          .fragment = fragment,
                          .corrected = *corrected,
                          .onDemand = false,
                          .pasteOverSelection = std::nullopt,
                          .base = context.base,
                          .caret = std::nullopt,
                          .pid = context.pid};
    showCard(fragment.text, *corrected, context.caret);
}

void InlineAssistService::logModelError(const std::string& prefix, const AssistEngine& engine, const Clock& clock) {
    // A failed request is an error line, which a shipped build writes too.
    assistLog([prefix, status = engine.status(), &clock] { return prefix + "model error " + describe(status, clock); },
              true);
}

void InlineAssistService::showCard(const std::string& original, const std::string& corrected, const CaretRect& caret) {
    assistActivity([id = issueSeq_, pid = issue_ ? issue_->pid : 0, onDemand = issue_ && issue_->onDemand,
                    length = text::utf16Length(original)] {
        return "card " + std::to_string(id) + " shown" + (onDemand ? " on demand" : "") + " for pid " +
               std::to_string(pid) + ": " + std::to_string(length) + " characters";
    });
    const std::weak_ptr<InlineAssistService> life = life_;
    surface.showCard(
        text::trimmed(original), text::trimmed(corrected), caret,
        [life, id = issueSeq_] {
            if (const auto service = life.lock()) service->applyFix(id);
        },
        [life] {
            if (const auto service = life.lock()) service->dismiss();
        });
    syncNativeState();
}

void InlineAssistService::hideCard() {
    if (!issue_ && !surface.cardVisible()) return;
    issue_.reset();
    pendingFix_.reset();
    cancel(fixTask_);
    surface.hideCard();
    syncNativeState();
}

void InlineAssistService::hideIndicator() {
    cancel(indicatorTask_);
    if (surface.indicatorVisible()) surface.hideIndicator();
}

void InlineAssistService::applyFix(std::optional<int> id) {
    if (!issue_ || (id && *id != issue_->id)) return;
    assistActivity([id = issue_->id] { return "card " + std::to_string(id) + " accepted"; });
    if (issue_->pasteOverSelection) {
        const GrammarIssue issue = *issue_;
        hideCard();
        hideGhost();
        onDemandText_.reset();
        pasteFix(issue);
        return;
    }
    // Keystrokes go to whatever field has the focus now: first make sure it still is the card's.
    const int pending = issue_->id;
    pendingFix_ = pending;
    send("INSPECT:fix-" + std::to_string(pending));
    replace(fixTask_, [&clock = clock_, pending](auto life, std::stop_token stop) {
        clock.sleepFor(fixAnswerTimeout, stop);
        onMainIfLive(life, stop, [pending](InlineAssistService& service) {
            if (service.pendingFix_ != pending) return;
            service.pendingFix_.reset();  // the card stays for another try
            assistActivity(
                [pending] { return "card " + std::to_string(pending) + " check: fieldwatch did not answer"; });
        });
    });
}

bool InlineAssistService::fixStillFits(const GrammarIssue& issue, const WatcherContext& context) const {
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

void InlineAssistService::onFixContext(const WatcherContext& context) {
    if (!pendingFix_ || !issue_ || issue_->id != *pendingFix_) return;
    if (context.request != "fix-" + std::to_string(*pendingFix_)) return;
    pendingFix_.reset();
    cancel(fixTask_);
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
    const std::optional<std::string> onDemandText = onDemandText_;
    hideCard();
    hideGhost();
    onDemandText_.reset();
    sentFix_ = SentFix{issue, context.caret, onDemandText};
    typeFix(issue);
}

void InlineAssistService::fixNotApplied(const std::string& reason) {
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
    onDemandText_ = sent.onDemandText;
    showCard(sent.issue.fragment.text, sent.issue.corrected, sent.caret);
    surface.noteFixNotApplied();
}

void InlineAssistService::typeFix(const GrammarIssue& issue) {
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
    send("REPLACE_RANGE:" + range + ":" + base64(plan.insertText));
}

void InlineAssistService::pasteFix(const GrammarIssue& issue) {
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
    workers_.push_back(Task<void>::spawn([text = issue.corrected, target](std::stop_token stop) {
        try {
            TextSystem::paste(text, target, false, std::nullopt, std::nullopt, nullptr, stop);
        } catch (const CancellationError&) {
        }
    }));
}

}  // namespace tolvex
