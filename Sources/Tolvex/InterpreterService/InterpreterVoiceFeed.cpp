/*
 * Walks the whole transcript on every call and relies on the set of spoken ids to pass each
 * sentence on once.
 */
#include "InterpreterService/InterpreterVoiceFeed.hpp"

#include <iostream>

#include "InterpreterService/InterpreterIntake.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Text/Decimal.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

void InterpreterVoiceFeed::speakNew() {
    // Sentences skipped while finishing are not marked as spoken.
    if (shown_.status() == InterpreterObserved::Status::finishing) return;
    for (const auto& sentence : shown_.sentences()) {
        // This check comes before the id is marked, so a finished sentence whose translation is
        // still blank can be spoken by a later call.
        if (!sentence.done || text::trimmedSpacesAndTabs(sentence.translation).empty()) continue;
        if (!spokenIds_.insert(sentence.id).second) continue;
        if (shown_.debugLatency())
            std::cout << "[latency] spoken "
                      << text::shortestDecimal(static_cast<double>(intake_.samples()) / InterpreterIntake::sampleRate)
                      << " " << sentence.source << std::endl;
        speech_.enqueue(static_cast<int>(sentence.id), sentence.translation, shown_.targetLang());
    }
}

void InterpreterVoiceFeed::reset(const std::vector<InterpretedSentence>& sentences) {
    // Unlike `speakNew`, this marks finished sentences with a blank translation too.
    spokenIds_.clear();
    for (const auto& sentence : sentences)
        if (sentence.done) spokenIds_.insert(sentence.id);
}

}  // namespace tolvex
