#include "InterpreterKit/TranscriptFollow.hpp"

#include <algorithm>

#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterKit/InterpreterViewState.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

std::optional<std::int64_t> TranscriptFollow::readLine(const std::vector<std::vector<InterpretedSentence>>& lines,
                                                       bool following, std::optional<std::int64_t> speaking,
                                                       std::optional<std::int64_t> spokenLast) {
    if (const auto target = following ? (speaking ? speaking : spokenLast) : std::nullopt) {
        for (const auto& line : lines)
            for (const auto& sentence : line)
                if (sentence.id == *target) return target;
    }
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->empty()) return std::nullopt;
        if (std::all_of(line->begin(), line->end(), [](const auto& s) { return s.done; })) return line->front().id;
    }
    return std::nullopt;
}

TranscriptFollow::TranscriptFollow(SettingsState& settings, InterpreterService& service, InterpreterViewState& view,
                                   QObject* parent)
    : QObject(parent), settings_(settings), service_(service), view_(view) {
    onAnyChange(this, &TranscriptFollow::hear, service_.sentences, service_.draft, service_.resumeOffer);
    connect(&service_.speech(), &InterpreterSpeech::speakingSentenceChanged, this, &TranscriptFollow::hear);
    connect(&service_.speech(), &InterpreterSpeech::workingChanged, this, &TranscriptFollow::hear);
    settings_.version.onChange(this, &TranscriptFollow::hear);
    view_.heard(service_.speech().speakingId());
    last_ = values();
}

void TranscriptFollow::hear() {
    view_.heard(service_.speech().speakingId());
    Q_EMIT changed();
}

bool TranscriptFollow::autoScrollOn() const { return settings_.store().flag(SettingsKeys::interpreterAutoScroll); }

bool TranscriptFollow::followsVoice() const {
    const SettingsStore& settings = settings_.store();
    return autoScrollOn() && settings.flag(SettingsKeys::interpreterTtsEnabled) &&
           settings.flag(SettingsKeys::interpreterHighlightWord);
}

std::optional<std::int64_t> TranscriptFollow::readLine() const {
    return readLine(Interpreter::lines(service_.sentences()), followsVoice() && service_.speech().behind(),
                    service_.speech().speakingId(), view_.spokenLastId);
}

TranscriptFollow::Look TranscriptFollow::values() const {
    Look now;
    now.readLine = readLine();
    now.sentences = service_.sentences().size();
    now.autoScroll = autoScrollOn();
    return now;
}

TranscriptFollow::Look TranscriptFollow::look() {
    Look now = values();
    now.sentencesChanged = now.sentences != last_.sentences;
    now.readLineMoved = now.readLine != last_.readLine;
    now.autoScrollTurnedOn = now.autoScroll && !last_.autoScroll;
    last_ = now;
    return now;
}

}  // namespace tolvex
