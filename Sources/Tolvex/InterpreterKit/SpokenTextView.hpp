#pragma once

#include <QTimer>

#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "InterpreterKit/SpokenWords.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"

namespace tolvex {

// A piece of text being spoken, with the word being heard lit in step with the voice. The voice gives no word
// timings: the piece's words are spread over the sentence's time by their speech weights, and the clock that
// stamped the sentence's start tells how far the voice is. Context before and after the piece is shown, never lit.
class SpokenTextView : public SpokenWords {
    Q_OBJECT

public:
    // `clock` is the one that stamps `startedAt`; it must outlive the view.
    explicit SpokenTextView(const Clock& clock, QWidget* parent = nullptr);

    struct Spoken {
        std::string text;
        InterpreterSpeech::SpeakingSentence speaking;
        QFont font;
        std::string before;
        std::string after;
        bool soft = false;
        bool operator==(const Spoken&) const = default;
    };
    void setSpoken(Spoken spoken);
    const Spoken& spoken() const { return spoken_; }

    // Lights the word the voice is at now; the timeline calls it every 80 ms until the sentence is over.
    void tick();
    bool ticking() const { return timeline_.isActive(); }

    static constexpr int timelineMs = 80;

private:
    const Clock& clock_;
    Spoken spoken_;
    std::vector<std::string> tokens_;  // before, piece and after
    std::vector<int> weights_;         // of the piece's words
    int beforeCount_ = 0;
    QTimer timeline_;
};

}  // namespace tolvex
