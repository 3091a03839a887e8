#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Interpreter/InterpreterTranscript.hpp"

namespace tolvex {

class InterpreterIntake;
class InterpreterObserved;
class InterpreterSpeech;

// The hand-off of finished translations to the voice: each sentence goes to the speech queue once, and one that was
// finished when a run started or a session was loaded counts as spoken. Main thread.
class InterpreterVoiceFeed {
public:
    InterpreterVoiceFeed(const InterpreterObserved& shown, const InterpreterIntake& intake, InterpreterSpeech& speech)
        : shown_(shown), intake_(intake), speech_(speech) {}

    // Hands every finished sentence with a translation that was not spoken yet to the speech queue, once.
    void speakNew();
    // The finished ones among `sentences` count as spoken, and no other.
    void reset(const std::vector<InterpretedSentence>& sentences);
    const std::set<std::int64_t>& spokenIds() const { return spokenIds_; }

private:
    const InterpreterObserved& shown_;
    const InterpreterIntake& intake_;
    InterpreterSpeech& speech_;
    std::set<std::int64_t> spokenIds_;
};

}  // namespace tolvex
