/*
 * Turns the sentences, the voice and the settings into the line a transcript view should hold in
 * sight, and into flags for what moved. Any watched change runs through one slot, which notes the
 * spoken sentence in the shared view state and then signals; the view answers by asking for a
 * look, and that look becomes the baseline for the next.
 */
#include "InterpreterKit/TranscriptFollow.hpp"

#include <algorithm>

#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterKit/InterpreterViewState.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

std::optional<std::int64_t> TranscriptFollow::readLine(const std::vector<std::vector<InterpretedSentence>>& lines,
                                                       bool following, std::optional<std::int64_t> speaking,
                                                       std::optional<std::int64_t> spokenLast) {
    // A target that no line holds any more is dropped, and the search falls through to the
    // finished lines below.
    if (const auto target = following ? (speaking ? speaking : spokenLast) : std::nullopt) {
        for (const auto& line : lines)
            for (const auto& sentence : line)
                if (sentence.id == *target) return target;
    }
    // Newest line first: with sentences 1 and 2 finished on one line, 3 finished and 4 open on the
    // next, the result is 1.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        // An empty line would count as finished and has no front to read, so it ends the search.
        if (line->empty()) return std::nullopt;
        if (std::all_of(line->begin(), line->end(), [](const auto& s) { return s.done; })) return line->front().id;
    }
    return std::nullopt;
}

TranscriptFollow::TranscriptFollow(SettingsState& settings, const InterpreterObserved& observed,
                                   InterpreterSpeech& speech, InterpreterViewState& view, QObject* parent)
    : QObject(parent), settings_(settings), observed_(observed), speech_(speech), view_(view) {
    onAnyChange(this, &TranscriptFollow::hear, observed_.sentences, observed_.draft, observed_.resumeOffer);
    connect(&speech_, &InterpreterSpeech::speakingSentenceChanged, this, &TranscriptFollow::hear);
    connect(&speech_, &InterpreterSpeech::workingChanged, this, &TranscriptFollow::hear);
    settings_.version.onChange(this, &TranscriptFollow::hear);
    view_.heard(speech_.speakingId());
    last_ = values();
}

void TranscriptFollow::hear() {
    // Before the signal, so that a slot calling readLine() already finds this sentence kept.
    view_.heard(speech_.speakingId());
    Q_EMIT changed();
}

bool TranscriptFollow::autoScrollOn() const { return settings_.store().flag(SettingsKeys::interpreterAutoScroll); }

bool TranscriptFollow::followsVoice() const {
    const SettingsStore& settings = settings_.store();
    return autoScrollOn() && settings.flag(SettingsKeys::interpreterTtsEnabled) &&
           settings.flag(SettingsKeys::interpreterHighlightWord);
}

std::optional<std::int64_t> TranscriptFollow::readLine() const {
    return readLine(Interpreter::lines(observed_.sentences()), followsVoice() && speech_.behind(), speech_.speakingId(),
                    view_.spokenLastId);
}

TranscriptFollow::Look TranscriptFollow::values() const {
    Look now;
    now.readLine = readLine();
    now.sentences = observed_.sentences().size();
    now.autoScroll = autoScrollOn();
    return now;
}

// Each call uses up the moves: going from 3 sentences to 4 is reported once, and a second call
// straight after reports nothing.
TranscriptFollow::Look TranscriptFollow::look() {
    Look now = values();
    now.sentencesChanged = now.sentences != last_.sentences;
    now.readLineMoved = now.readLine != last_.readLine;
    now.autoScrollTurnedOn = now.autoScroll && !last_.autoScroll;
    last_ = now;
    return now;
}

}  // namespace tolvex
