#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Clock.hpp"
#include "Interpreter/InterpreterTranscript.hpp"
#include "Interpreter/LostPhrases.hpp"
#include "Localization/Localizer.hpp"

namespace tolvex {

class InterpreterIntake;
class InterpreterObserved;
class InterpreterRun;
class KitContext;
class ModelsState;
class SettingsState;
class SharedData;

// The translation side of an interpreter run: the recognised texts wait here for their turn; one turn takes them,
// asks the local model or the model road for their translation, and folds the answer into the live transcript; a
// failed turn returns its text to the waiting text, and the next turn follows at once or, while a failure shows, 3
// seconds later. A turn runs on a worker that touches this object only in main-queue jobs and drops an answer that
// belongs to an earlier run, transcript or language choice. It also asks for the closing turn once the speaker paused.
class InterpreterTranslation {
public:
    static constexpr std::chrono::seconds localLimit{30};
    static constexpr std::chrono::seconds modelLimit{12};
    static constexpr std::chrono::seconds failurePause{3};  // doubled with every failed try of the same text
    static constexpr int retriesPerPhrase = 3;              // a text the translator fails for is asked 4 times
    static constexpr int closingRepeats = 3;                // closing turns without a reply asked again for one pause
    static constexpr double finishAfterMsDefault = 1500;
    // Both model calls of a turn (text, whether on the local road); none for no answer.
    using Interpret =
        std::function<std::optional<std::string>(const std::string& text, bool local, std::stop_token stop)>;

    InterpreterTranslation(InterpreterRun& run, InterpreterObserved& shown, const KitContext& kit,
                           const SettingsState& settings, const ModelsState& models, const SharedData& shared,
                           const InterpreterIntake& intake);

    // Replaces both model calls of every turn, and the local model's warm-up. Nothing in the app sets it.
    Interpret interpretForTesting;

    // --- Set by the service right after construction (main thread, but `pump` runs a turn on its worker) ---
    std::function<void(bool finish, std::stop_token stop)> pump;
    std::function<std::string()> provider;
    std::function<ModelFeature()> feature;
    // A turn changed the transcript; the phrases it took ended at `heardEnd`.
    std::function<void(std::optional<Clock::Date> heardEnd)> answered;
    std::function<void()> saveSoon;

    // One turn; returns at once while another runs, or when nothing waits and `finish` is false.
    void turn(bool finish, std::stop_token stop);

    // --- Main thread ---
    // A recognised text waits for its turn; its phrase ended at `end`. A turn starts beside the next recognition.
    void hand(std::string text, Clock::Date end);
    // The speaker went on: the closing turn is due again after the next pause, with its repeats.
    void phraseHeard();
    void reopenClosing() { finishSent_ = false; }
    // Asks for the closing turn once the speaker paused long enough and nothing else waits.
    void tick(double msSinceSpeech);
    // A new run: nothing waits, and the closing turn is not due.
    void restart();
    // Readies the local model for the target language on a worker when the run translates on this machine.
    void warmUp();
    // The run stops: what no turn translated stays in `transcript` as it was heard.
    void giveUp(InterpreterTranscript& transcript);
    // The transcript is going: the waiting texts go with it, and answers still on their way are dropped.
    void forget();
    void forgetHeardEnds();
    // Answers asked for in the old language are dropped and their phrases translated again.
    void retranslate() { ++languageGeneration_; }
    // Shows the lines of the unrecognised phrases that came after at most `upTo` queued texts.
    void placeLost(std::int64_t upTo);
    // The development run's pause before the closing turn; none goes back to the default.
    void setFinishAfterMs(std::optional<double> ms) { finishAfterMs_ = ms.value_or(finishAfterMsDefault); }

    Interpreter::LostPhrases& lost() { return lost_; }
    const std::vector<std::string>& queue() const { return queue_; }
    const std::string& localPending() const { return localPending_; }
    bool finishSent() const { return finishSent_; }
    std::int64_t languageGeneration() const { return languageGeneration_; }

private:
    struct Turn;
    struct Answer;
    enum class Outcome { dropped, applied, askAgain };

    Answer askLocal(const Turn& turn, std::stop_token stop) const;
    Answer ask(const Turn& turn, const std::string& request, std::stop_token stop) const;

    // Main-thread steps of a turn. Recognised text waits, or a whole sentence that a failed local turn gave back.
    bool textWaits() const;
    std::optional<Turn> begin(bool finish);
    bool stale(const Turn& turn);
    Outcome read(Turn& turn, const Answer& answer);
    void readAgain(Turn& turn, const Answer& answer) const;
    void end(Turn& turn, const Answer& answer);
    // A turn got no answer: whether its text waits for another try.
    bool missing(const Turn& turn, const Answer& answer, InterpreterTranscript& transcript);
    std::chrono::seconds retryPause() const;
    // Returns the turn's text to the waiting text; what no longer fits stays in `transcript` as it was heard.
    void putBack(const Turn& turn, InterpreterTranscript& transcript);
    void close(const Turn& turn);
    std::string text(std::string_view key, const TextParams& params = {}) const;

    InterpreterRun& run_;
    InterpreterObserved& shown_;
    const KitContext& kit_;
    const SettingsState& settings_;
    const ModelsState& models_;
    const SharedData& shared_;
    const InterpreterIntake& intake_;
    std::vector<std::string> queue_;  // recognised texts waiting for a turn
    std::optional<Clock::Date> queueEnd_;
    std::optional<Clock::Date> lastHeardEnd_;
    std::string localPending_;  // the unfinished tail the local road holds back
    std::string retriedSpeech_;
    bool finishSent_ = true;
    Clock::Date finishNotBefore_ = Clock::Date::min();
    int finishRetries_ = 0;
    int failedTries_ = 0;       // turns in a row that got no answer for the text that waits first
    Clock::Instant retryAt_{};  // no turn of new speech before this while the translator fails
    double finishAfterMs_ = finishAfterMsDefault;
    std::int64_t transcriptGeneration_ = 0;
    std::int64_t languageGeneration_ = 0;
    Interpreter::LostPhrases lost_;
};

}  // namespace tolvex
