#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "InterpreterService/InterpreterIntake.hpp"
#include "Localization/Localizer.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

class InterpreterObserved;
class InterpreterRun;
class InterpreterTranslation;
class KitContext;
class ModelsState;

// The recognition side of an interpreter run: a phrase's text in the talk's language, which detection may move only on
// good evidence, and the pump that recognises the queued phrases one at a time, oldest first, under the run's failure
// policy, handing each text to the translation. Every step runs on a worker that touches this object and the rest of
// the run only in main-queue jobs.
class InterpreterRecognition {
public:
    static constexpr int cloudTriesPerPhrase = 4;    // a retryable cloud error drops the phrase at the 4th in a row
    static constexpr int timeoutsBeforeRestart = 2;  // time-outs in a row that restart the local server
    static constexpr int failuresThatEndTheRun = 3;
    static constexpr int lossesWorthAMessage = 2;  // phrases lost in a row before a message says so
    static constexpr std::chrono::seconds cloudRetryPause{2};

    // What a phrase is recognised under, read on the main thread in the job that takes it.
    struct Talk {
        ModelFeature feature = ModelFeature::interpreter;
        std::string sourceLang;
        std::optional<std::string> language;
        bool latency = false;
        bool localProvider = false;  // the run translates on this machine
    };

    InterpreterRecognition(InterpreterRun& run, InterpreterObserved& shown, const KitContext& kit,
                           const ModelsState& models, InterpreterIntake& intake, InterpreterTranslation& translation);

    // --- Seams, set right after construction ---
    // Replaces the configured recogniser and skips the model check. Nothing in the app sets it.
    std::shared_ptr<SpeechRecognizer> recognizerForTesting;
    // One phrase's text for the pump, on its worker: recognize(), which tests look into.
    std::function<std::string(SpeechRecognizer& recognizer, std::vector<float> samples, const Talk& talk,
                              std::stop_token stop)>
        recognizeOne;

    // --- Set by the service right after construction ---
    std::function<ModelFeature()> feature;
    std::function<std::string()> provider;
    // Ends the run (main thread); the pump then shows why.
    std::function<void()> stopRun;

    // The time limit of each recogniser call, fixed at first use from TOLVEX_INTERPRET_ASR_TIMEOUT.
    static double transcribeTimeout();
    // Reads a time-out text: a number clamped to 5 ... 600, else 30.
    static double transcribeTimeoutOf(const std::optional<std::string>& text);
    // Whether recognised speech has switched from `from` to `to`, judged by the recogniser's probabilities (keyed
    // by code or by the recogniser's language name).
    static bool switchesLanguage(const std::string& to, const std::string& from,
                                 const SpeechRecognizer::LanguageScores& scores);

    // The phrase's text, or the error of its first recognition (a failing second opinion never fails it).
    std::string recognize(SpeechRecognizer& recognizer, const std::vector<float>& samples, const Talk& talk,
                          std::stop_token stop);
    // recognize() under what the run's talk is now.
    std::string recognize(SpeechRecognizer& recognizer, const std::vector<float>& samples, std::stop_token stop);
    // Recognises the queued phrases until none is left or the run changes; returns at once while another pump runs.
    void pump(std::stop_token stop);
    // A new run: no failures counted, no punctuated example kept, no phrase being recognised (main thread).
    void restart();
    // The run stops: the phrase being recognised and those still queued get no text, and each leaves its line in
    // the lost phrases (main thread, before the intake's queue is emptied).
    void giveUp();
    // The run's recogniser: the test's, the cloud one, or a local server from the pool; none when the local
    // server's program is missing (main thread).
    std::shared_ptr<SpeechRecognizer> acquireServer();
    // Hands a local server back to the pool; the run has no recogniser then (main thread).
    void releaseServer();

private:
    using Phrase = InterpreterIntake::Phrase;
    enum class Next { goOn, end };
    struct Taken {
        Phrase phrase;
        Talk talk;
    };

    // Main thread.
    Talk currentTalk() const;

    std::string recognizeAsCounted(SpeechRecognizer& recognizer, const std::vector<float>& samples, const Talk& talk,
                                   std::stop_token stop);
    std::optional<std::string> russianHeardAsBulgarian(const std::string& text, SpeechRecognizer& recognizer,
                                                       const std::vector<float>& samples, std::stop_token stop);
    std::string withMarks(std::string text, SpeechRecognizer& recognizer, const std::vector<float>& samples,
                          const Talk& talk, std::stop_token stop);
    void accept(const std::string& language, std::stop_token stop);

    std::optional<Taken> take(std::int64_t session, std::stop_token stop);
    Next accepted(const Phrase& phrase, std::string text, std::int64_t session, std::stop_token stop);
    Next failed(const Phrase& phrase, const std::exception& error, SpeechRecognizer& recognizer, std::int64_t session,
                std::stop_token stop);
    // Main thread: the phrase taken for the run `session` has its outcome.
    void settled(std::int64_t session);
    // Main thread: the phrase's line, and from the second in a row on a message that says why.
    void lost(const std::string& why);
    std::string text(std::string_view key, const TextParams& params = {}) const;

    InterpreterRun& run_;
    InterpreterObserved& shown_;
    const KitContext& kit_;
    const ModelsState& models_;
    InterpreterIntake& intake_;
    InterpreterTranslation& translation_;
    std::optional<std::pair<std::string, std::string>> marked_;  // the punctuated example and its language
    int asrFailures_ = 0;
    int asrTimeouts_ = 0;
    int cloudRetries_ = 0;
    bool recognising_ = false;  // a phrase taken off the queue waits for its outcome
};

}  // namespace tolvex
