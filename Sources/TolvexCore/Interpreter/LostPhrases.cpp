#include "Interpreter/LostPhrases.hpp"

#include "Interpreter/InterpreterTurns.hpp"
#include "Text/Trim.hpp"

namespace tolvex::Interpreter {

namespace {

// A lost phrase goes after everything the transcript holds, so the open sentences become final first.
void append(InterpreterTranscript& transcript, std::string source, PhraseLoss loss) {
    if (!transcript.open.empty()) transcript = freezeTranscript(transcript);
    transcript.final.push_back({transcript.nextId++, std::move(source), "", 0, true, std::nullopt, loss});
}

}  // namespace

int LostPhrases::unrecognised() {
    waiting_.push_back(heard_);
    if (waiting_.size() > maxWaiting) waiting_.pop_front();
    return ++inRow_;
}

std::optional<std::string> LostPhrases::countAgain() {
    inRow_ = 0;
    return std::exchange(shown_, std::nullopt);
}

bool LostPhrases::place(InterpreterTranscript& transcript, std::int64_t upTo) {
    bool placed = false;
    while (!waiting_.empty() && waiting_.front() <= upTo) {
        append(transcript, "", PhraseLoss::unrecognised);
        waiting_.pop_front();
        placed = true;
    }
    return placed;
}

void LostPhrases::giveUp(InterpreterTranscript& transcript, const std::vector<std::string>& waiting) {
    untranslated(transcript, std::exchange(taken_, {}));
    for (const std::string& text : waiting) untranslated(transcript, text);
    place(transcript, heard_);
}

void LostPhrases::forget() {
    waiting_.clear();
    taken_.clear();
}

void LostPhrases::untranslated(InterpreterTranscript& transcript, std::string source) {
    if (text::trimmed(source).empty()) return;
    append(transcript, std::move(source), PhraseLoss::untranslated);
}

}  // namespace tolvex::Interpreter
