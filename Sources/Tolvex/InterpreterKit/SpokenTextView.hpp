#pragma once

#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"
#include "InterpreterKit/SpokenWords.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"

namespace tolvex {

// A piece of text being spoken, with the word being heard lit in step with the voice. The voice gives no word
// timings: the piece's words are spread over the sentence's time by their speech weights, and the clock that
// stamped the sentence's start tells how far the voice is. Context before and after the piece is shown, never lit.
// The words are cut once per text, not again as the voice goes on; a long text is cut on a worker, its start shown
// unlit meanwhile.
class SpokenTextView : public SpokenWords {
    Q_OBJECT

public:
    // `clock` is the one that stamps `startedAt`; it must outlive the view.
    explicit SpokenTextView(const Clock& clock, QWidget* parent = nullptr);
    ~SpokenTextView() override;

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
    // Bytes of text (piece and context) from which the words are cut on a worker: weighing them takes some 1.5 ms
    // a kilobyte.
    static constexpr std::size_t cutAside = 4 * 1024;
    // Whether the words of the text shown are still being cut.
    bool cutting() const { return cutting_; }

private:
    // The words of a text: its tokens (before, piece and after), the piece's weights and where the piece starts.
    struct Words {
        std::shared_ptr<const SpokenWords::Tokens> tokens;
        std::vector<int> weights;
        int beforeCount = 0;
    };
    static Words wordsOf(const Spoken& spoken);
    void cut();

    const Clock& clock_;
    Spoken spoken_;
    Words words_;
    bool cutting_ = false;
    // A worker's words reach the view only while it is here and the words are those it waits for.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
    Task<void> cutter_;
    QTimer timeline_;
};

}  // namespace tolvex
