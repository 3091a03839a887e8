#pragma once

#include <QObject>

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "InlineAssist/AssistSurface.hpp"
#include "InlineAssist/WatcherContext.hpp"
#include "TextEngine/Assist/AssistStatus.hpp"
#include "TextEngine/GhostSuggestion.hpp"

class QWidget;

namespace tolvex {

class AppState;
class AssistEngine;
class GhostOverlay;
class GrammarCardOverlay;
class WatcherProcess;

// The inline writing assistant: keeps fieldwatch running, follows the focused field of any application through
// its context events, offers ghost completions (accepted with Tab) and grammar cards (after a pause in typing, or
// on demand from the hotkeys), and has fieldwatch type what the user accepts. It owns the three windows and lets
// its flows reach them only through `surface`. Everything runs on the main thread; each slow step (a model call,
// a copy of the selection, a paste, a delay) runs on a worker kept in one of the slots `ghostTask_`,
// `grammarTask_`, `indicatorTask_`, and touches the state again only on the main thread, after checking that it
// was not cancelled and that its answer still belongs to the field.
class InlineAssistService : public QObject {
    Q_OBJECT

public:
    explicit InlineAssistService(AppState& state, Clock& clock = Clock::real());
    ~InlineAssistService() override;

    // Set by the shell: whether an editor of the app itself has the keyboard focus (its fields are left alone
    // otherwise), and what to do when fieldwatch lacks a permission.
    std::function<bool()> ownEditorFocused = [] { return false; };
    std::function<void()> onPermissionNeeded = [] {};

    // When set, every command goes here instead of to fieldwatch, and counts as a connected helper. For tests.
    std::function<void(const std::string& command)> sendCommand;
    // The windows, as the flows see them; replaceable for tests.
    AssistSurface surface;

    // A helper was launched and has neither ended nor been stopped.
    bool isRunning() const { return isRunning_; }
    // The overlays' windows, for the demo recordings: none while not made.
    QWidget* ghostPanel() const;
    QWidget* cardPanel() const;
    QWidget* indicatorPanel() const;
    // The assist engine's last reported status.
    const AssistStatus& status() const { return status_; }

    // Launches fieldwatch unless one runs; nothing happens when it is missing or cannot start.
    void start();
    // Stops fieldwatch, drops every pending check and hides every window.
    void stop();
    // stop(), then start() 0.4 s later.
    void restart();
    // Tells fieldwatch whether automatic assistance is wanted, when that changed.
    void syncAutomatic();
    // Asks fieldwatch to inspect the focused field for "proofread" or "complete"; false when no helper runs.
    bool requestOnDemand(const std::string& kind);
    // Types the ghost on screen (Tab).
    void acceptGhost();
    // Applies the card with that id (none: whichever shows).
    void applyFix(std::optional<int> id);

    // The text's UTF-8 bytes in standard base64, as "TYPE:" and "REPLACE_RANGE:" carry it.
    static std::string base64(std::string_view text);

    // The pid the service takes for its own process; replaceable for tests.
    pid_t ownPid;

Q_SIGNALS:
    // `status` or `isRunning` changed.
    void changed();

private:
    friend class InlineAssistChecks;  // tests reach the state through it

    struct Ghost {
        GhostSuggestion suggestion;
        std::string text;
        long cursor = 0;
    };
    struct CopiedCheck {
        pid_t pid = 0;
        Clock::Instant until;
    };
    // A typed fix fieldwatch may still refuse: what brings its card back.
    struct SentFix {
        GrammarIssue issue;
        CaretRect caret;
        std::optional<std::string> onDemandText;
    };
    using Work = std::function<void(std::weak_ptr<InlineAssistService> life, std::stop_token stop)>;

    // --- The helper and its line protocol ---
    void send(const std::string& command);
    // Events the helper with serial number `from` wrote; dropped unless that is the running helper.
    void received(std::uint64_t from, const std::vector<nlohmann::json>& events);
    void handle(const nlohmann::json& event);
    // The helper with serial number `from` ended; a notice of a helper already replaced or stopped is ignored.
    void exited(std::uint64_t from);
    void clearAll();  // the clearing sequence
    void dismiss();
    void hideGhost();
    void syncNativeState();
    bool completionOn() const;
    bool automatic() const;

    // --- The helper's lifecycle ---
    // start() after `delay`, unless stopped meanwhile.
    void startLater(Clock::Duration delay);
    void setRunning(bool running);

    // --- Slots ---
    // Cancels what the slot holds and runs `work` there on a worker. The work ends by a CancellationError too.
    void replace(Task<void>& slot, Work work);
    // Cancels the slot's work without waiting for it; it is joined with the other workers.
    void cancel(Task<void>& slot);
    // Runs `job` on the main thread with the service, unless the work was stopped or the service is gone by
    // then; false when it did not run. For the workers.
    static bool onMainIfLive(const std::weak_ptr<InlineAssistService>& life, std::stop_token stop,
                             std::function<void(InlineAssistService&)> job);

    // --- Ghost completion ---
    void onContext(const WatcherContext& context);
    void runCompletion(const WatcherContext& context);
    bool isCurrent(const WatcherContext& context) const;
    void showSuggestion(const GhostSuggestion& suggestion, const WatcherContext& context);
    // What a model call answers; none when it fails otherwise than by being cancelled.
    template <class Ask>
    static auto answerOf(Ask ask) -> decltype(ask());

    // --- Automatic grammar check and the card ---
    void scheduleGrammar(const WatcherContext& context);
    void runGrammar(const WatcherContext& context, const TextFragment& fragment);
    void showCard(const std::string& original, const std::string& corrected, const CaretRect& caret);
    void hideCard();
    void hideIndicator();
    // The check's answer, back on the main thread.
    void grammarAnswered(const WatcherContext& context, const TextFragment& fragment,
                         const std::optional<std::string>& corrected, ProofreadIndicator::State uncorrected);
    // A debug line about a model request that failed: `prefix`, then the engine's status.
    static void logModelError(const std::string& prefix, const AssistEngine& engine, const Clock& clock);
    // Whether `context` answers the check before a typed fix: the issue's field, its fragment still in place.
    bool fixStillFits(const GrammarIssue& issue, const WatcherContext& context) const;
    // The context answering a pending fix's "INSPECT:fix-<id>".
    void onFixContext(const WatcherContext& context);
    void typeFix(const GrammarIssue& issue);
    // fieldwatch typed nothing of the sent fix: its card comes back, saying so.
    void fixNotApplied(const std::string& reason);
    void pasteFix(const GrammarIssue& issue);

    // --- On demand ---
    void onDemandContext(const WatcherContext& context);
    void proofreadOnDemand(const WatcherContext& context);
    void completeOnDemand(const WatcherContext& context);
    void copySelectionFor(const WatcherContext& context, const CaretRect& at);
    void copied(const WatcherContext& context, const CaretRect& at, const std::optional<std::string>& text);
    void proofreadAnswered(const WatcherContext& context, const TextFragment& fragment,
                           ProofreadIndicator::State uncorrected, const std::optional<std::string>& corrected);
    void completedOnDemand(const WatcherContext& context, std::int64_t failures,
                           const std::optional<GhostSuggestion>& suggestion);
    void showModelError(const CaretRect& caret, bool completing);
    // What a check without a correction ends in, from the engine's counts taken before it: `refused` when the
    // answer was refused, `error` when the request failed, else `clean`. Only an unchanged text is clean.
    static ProofreadIndicator::State uncorrected(const AssistEngine& engine, std::int64_t failures,
                                                 std::int64_t refusals);
    // Shows that end of a check: the model error with its retry delay, or the state itself.
    void showUncorrected(ProofreadIndicator::State state, const CaretRect& caret);
    void copiedCheckAnswered();
    // Where a blank field's indicator goes: at the mouse pointer, in fieldwatch's coordinates.
    static CaretRect atPointer();

    AppState& state_;
    Clock& clock_;
    std::shared_ptr<InlineAssistService> life_;  // owns nothing: its weak handles tell workers the service lives

    AssistStatus status_;
    bool isRunning_ = false;
    std::unique_ptr<WatcherProcess> process_;
    bool stopping_ = false;
    std::optional<bool> toldAutomatic_;

    std::unique_ptr<GhostOverlay> ghostWindow_;
    std::unique_ptr<GrammarCardOverlay> card_;
    std::unique_ptr<ProofreadIndicator> indicator_;

    std::optional<WatcherContext> context_;
    std::optional<Ghost> ghost_;
    std::optional<GrammarIssue> issue_;
    int issueSeq_ = 0;
    std::deque<std::string> dismissed_;
    std::optional<std::string> onDemandText_;
    std::optional<CopiedCheck> copiedCheck_;
    bool typedSinceContext_ = false;
    // A typed fix waiting for the context that answers its "INSPECT:fix-<id>".
    std::optional<int> pendingFix_;
    std::optional<SentFix> sentFix_;

    Task<void> restartTask_;
    Task<void> ghostTask_;
    Task<void> grammarTask_;
    Task<void> indicatorTask_;
    Task<void> fixTask_;               // the deadline of a pending fix's inspection
    std::vector<Task<void>> workers_;  // cancelled slot work still ending; joined at the end
};

template <class Ask>
auto InlineAssistService::answerOf(Ask ask) -> decltype(ask()) {
    try {
        return ask();
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tolvex
