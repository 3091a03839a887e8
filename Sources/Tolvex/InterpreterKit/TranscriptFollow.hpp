#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Interpreter/InterpreterTranscript.hpp"

namespace tolvex {

class InterpreterObserved;
class InterpreterSpeech;
class SettingsState;
struct InterpreterViewState;

// What a view of the interpreter's running transcript follows, in either window: the line being read, the number of
// sentences and whether auto-scroll is on, and which of them moved since the view last looked, from which the view
// decides when to scroll. It tells the view when anything the transcript shows may have changed, having first kept
// the sentence the voice speaks, so that the read line holds between two spoken sentences. Main thread only.
class TranscriptFollow : public QObject {
    Q_OBJECT

public:
    // The values at a look, and what moved since the one before.
    struct Look {
        std::optional<std::int64_t> readLine;
        std::size_t sentences = 0;
        bool autoScroll = true;
        bool sentencesChanged = false;  // another number of them
        bool readLineMoved = false;     // another read line, or none any more
        bool autoScrollTurnedOn = false;
    };

    // The line to hold in view: following the voice, the sentence being spoken or else the last one spoken, while
    // a line holds it; otherwise the first sentence of the newest line whose sentences are all finished.
    static std::optional<std::int64_t> readLine(const std::vector<std::vector<InterpretedSentence>>& lines,
                                                bool following, std::optional<std::int64_t> speaking,
                                                std::optional<std::int64_t> spokenLast);

    // The settings, the observed values, the voice and `view` must outlive the model. What the transcript holds when
    // the model is made is what its first look starts from: none of it is a move.
    TranscriptFollow(SettingsState& settings, const InterpreterObserved& observed, InterpreterSpeech& speech,
                     InterpreterViewState& view, QObject* parent = nullptr);

    bool autoScrollOn() const;
    // Auto-scroll, the voice and the word highlight are all on.
    bool followsVoice() const;
    // The service's read line: following the voice while it is behind, the last one spoken as `view` keeps it.
    std::optional<std::int64_t> readLine() const;

    // The values now and what moved since the last look (or since the model was made).
    Look look();

Q_SIGNALS:
    // The sentences, the draft, the resume offer, the voice or a setting changed.
    void changed();

private:
    void hear();
    // The values now, nothing moved.
    Look values() const;

    SettingsState& settings_;
    const InterpreterObserved& observed_;
    InterpreterSpeech& speech_;
    InterpreterViewState& view_;
    Look last_;
};

}  // namespace tolvex
