#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "InterpreterService/InterpreterIntake.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

class InterpreterService;

// The recognition side of an interpreter run: a phrase's text in the talk's language, which detection may move only on
// good evidence, and the pump that recognises the queued phrases one at a time, oldest first, under the run's failure
// policy. Holds no state of its own: everything lives in the service, and every step runs on a worker that reads and
// writes the service only in main-queue jobs.
class InterpreterRecognition {
public:
    static constexpr int cloudTriesPerPhrase = 4;    // a retryable cloud error drops the phrase at the 4th in a row
    static constexpr int timeoutsBeforeRestart = 2;  // time-outs in a row that restart the local server
    static constexpr int failuresThatEndTheRun = 3;
    static constexpr int lossesWorthAMessage = 2;  // phrases lost in a row before a message says so
    static constexpr std::chrono::seconds cloudRetryPause{2};

    explicit InterpreterRecognition(InterpreterService& service) : service_(service) {}

    // The phrase's text, or the error of its first recognition (a failing second opinion never fails it).
    std::string recognize(SpeechRecognizer& recognizer, const std::vector<float>& samples, std::stop_token stop);
    // Recognises the queued phrases until none is left or the run changes; returns at once while another pump runs.
    void pump(std::stop_token stop);

private:
    using Phrase = InterpreterIntake::Phrase;
    enum class Next { goOn, end };

    std::string recognizeAsCounted(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                   std::stop_token stop);
    std::optional<std::string> russianHeardAsBulgarian(const std::string& text, SpeechRecognizer& recognizer,
                                                       const std::vector<float>& samples, std::stop_token stop);
    std::string withMarks(std::string text, SpeechRecognizer& recognizer, const std::vector<float>& samples,
                          std::stop_token stop);
    void accept(const std::string& language, std::stop_token stop);

    std::optional<Phrase> take(std::int64_t session, std::stop_token stop);
    Next accepted(const Phrase& phrase, std::string text, std::int64_t session, std::stop_token stop);
    Next failed(const Phrase& phrase, const std::exception& error, SpeechRecognizer& recognizer, std::int64_t session,
                std::stop_token stop);
    // Main thread: the phrase's line, and from the second in a row on a message that says why.
    void lost(const std::string& why) const;

    InterpreterService& service_;
};

}  // namespace tolvex
