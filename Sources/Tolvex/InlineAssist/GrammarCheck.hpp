#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "InlineAssist/AssistField.hpp"
#include "InlineAssist/AssistSurface.hpp"
#include "InlineAssist/AssistWorkers.hpp"
#include "TextEngine/GrammarFragment.hpp"

namespace tolvex {

class AssistEngine;
class GhostCompletion;

// The grammar card: the automatic check after a pause in typing, the card it shows (also for what the on-demand
// check finds), the indicator of a check under way, and how an accepted fix reaches the field: typed by fieldwatch
// once it confirmed the field, or pasted over a copied selection. Its work runs in the grammar, indicator and fix
// slots. Main thread only.
class GrammarCheck {
public:
    using Send = std::function<void(const std::string& command)>;
    struct Links {
        Send send;
        std::function<void()> onScreenChanged;  // the card came or went
        std::function<void()> dismissAll;       // the card's own dismiss
    };

    GrammarCheck(AssistEngine& assist, Clock& clock, AssistField& field, AssistWorkers& workers,
                 const AssistSurface& surface, GhostCompletion& ghost, Links links);

    bool hasIssue() const { return issue_.has_value(); }
    std::optional<int> issueId() const;
    // A new context of the field: a card that no longer fits it goes.
    void follow(const WatcherContext& context);
    // Checks the fragment before the caret after a pause in typing, unless it is the card's or was dismissed.
    void schedule(const WatcherContext& context);
    // Shows a correction as the card; the issue gets its id here.
    void offer(GrammarIssue issue, const CaretRect& caret);
    void hideCard();
    void hideIndicator();
    // The card's fragment counts as correct from now on (Escape or the card's dismiss).
    void rememberDismissed();
    // Applies the card with that id (none: whichever shows).
    void applyFix(std::optional<int> id);
    // The context answering a pending fix's "INSPECT:fix-<id>".
    void onFixContext(const WatcherContext& context);
    // fieldwatch typed nothing of the sent fix: its card comes back, saying so.
    void fixNotApplied(const std::string& reason);
    // The user went on typing: a late refusal of a sent fix brings no card back.
    void forgetSentFix() { sentFix_.reset(); }
    // The helper stops: the checks and the fix under way end.
    void stop();

    // Shows the end of a check without a correction: the model error with its retry delay, or the state itself.
    void showUncorrected(ProofreadIndicator::State state, const CaretRect& caret);
    void showModelError(const CaretRect& caret, bool completing);
    // What a check without a correction ends in, from the engine's counts taken before it: `refused` when the
    // answer was refused, `error` when the request failed, else `clean`. Only an unchanged text is clean.
    static ProofreadIndicator::State uncorrected(const AssistEngine& engine, std::int64_t failures,
                                                 std::int64_t refusals);
    // A debug line about a model request that failed: `prefix`, then the engine's status.
    static void logModelError(const std::string& prefix, const AssistEngine& engine, const Clock& clock);

private:
    // A typed fix fieldwatch may still refuse: what brings its card back.
    struct SentFix {
        GrammarIssue issue;
        CaretRect caret;
        std::optional<std::string> onDemandText;
    };

    void run(const WatcherContext& context, const TextFragment& fragment);
    void answered(const WatcherContext& context, const TextFragment& fragment,
                  const std::optional<std::string>& corrected, ProofreadIndicator::State uncorrected);
    void showCard(const std::string& original, const std::string& corrected, const CaretRect& caret);
    void typeFix(const GrammarIssue& issue);
    void pasteFix(const GrammarIssue& issue);

    AssistEngine& assist_;
    Clock& clock_;
    AssistField& field_;
    AssistWorkers& workers_;
    const AssistSurface& surface_;
    GhostCompletion& ghost_;
    Links links_;

    std::optional<GrammarIssue> issue_;
    int issueSeq_ = 0;
    std::deque<std::string> dismissed_;
    // A typed fix waiting for the context that answers its "INSPECT:fix-<id>".
    std::optional<int> pendingFix_;
    std::optional<SentFix> sentFix_;
};

}  // namespace tolvex
