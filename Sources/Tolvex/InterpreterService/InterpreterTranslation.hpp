#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "Interpreter/InterpreterTranscript.hpp"

namespace tolvex {

class InterpreterService;

// The translation side of an interpreter run: one turn takes the recognised text that waits, asks the local model or
// the model road for its translation, and folds the answer into the live transcript; a failed turn returns its text to
// the waiting text, and the next turn follows at once or, while a failure shows, 3 seconds later. Holds no state of its
// own: a turn runs on a worker that reads and writes the service only in main-queue jobs and drops an answer that
// belongs to an earlier run, transcript or language choice.
class InterpreterTranslation {
public:
    static constexpr std::chrono::seconds localLimit{30};
    static constexpr std::chrono::seconds modelLimit{12};
    static constexpr std::chrono::seconds failurePause{3};
    static constexpr int closingRepeats = 3;  // closing turns without a reply asked again for one pause

    explicit InterpreterTranslation(InterpreterService& service) : service_(service) {}

    // One turn; returns at once while another runs, or when nothing waits and `finish` is false.
    void turn(bool finish, std::stop_token stop);

private:
    struct Turn;
    struct Answer;
    enum class Outcome { dropped, applied, askAgain };

    Answer askLocal(const Turn& turn, std::stop_token stop) const;
    Answer ask(const Turn& turn, const std::string& request, std::stop_token stop) const;

    // Main-thread steps of a turn. Recognised text waits, or a whole sentence that a failed local turn gave back.
    bool textWaits() const;
    std::optional<Turn> begin(bool finish) const;
    bool stale(const Turn& turn) const;
    Outcome read(Turn& turn, const Answer& answer) const;
    void readAgain(Turn& turn, const Answer& answer) const;
    void end(Turn& turn, const Answer& answer) const;
    // Returns the turn's text to the waiting text; what no longer fits stays in `transcript` as it was heard.
    void putBack(const Turn& turn, InterpreterTranscript& transcript) const;
    void close(const Turn& turn) const;

    InterpreterService& service_;
};

}  // namespace tolvex
