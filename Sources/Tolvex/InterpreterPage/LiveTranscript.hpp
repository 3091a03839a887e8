#pragma once

#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "InterpreterKit/InterpreterViewState.hpp"
#include "InterpreterKit/TranscriptFollow.hpp"

class QScrollArea;
class QVBoxLayout;

namespace tolvex {

class AGroundFade;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class KitContext;
class KitText;
class ResumeCard;
class SettingsState;
class SettingsStore;
class TranscriptRow;

// One line of the live transcript: the line's row, and while it is the line being read a soft rounded ground with
// room above and below.
class LiveTranscriptLine : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 14;
    static constexpr int sides = 18;
    static constexpr int currentPadding = 12;

    LiveTranscriptLine(const Clock& clock, QWidget* parent = nullptr);

    TranscriptRow& row() const { return *row_; }
    bool current() const { return current_; }
    void setCurrent(bool current);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TranscriptRow* row_;
    bool current_ = false;
};

// The running transcript of the interpreter page: its lines, newest at the bottom, the line being read larger on a
// soft ground, the spoken word lit, then the draft; a hint while nothing is heard, or the resume card above the
// lines while the service offers to continue a session. The top fades out. It scrolls to the end when first shown,
// to the end again when a sentence comes, and centres a new read line, unless auto-scroll is off. What it scrolled to
// last stays in place when the visible height or the lines' height changes (a warning above comes or goes, a line
// closes or rewraps), unless the user has scrolled since. Main thread only.
class LiveTranscript : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowGap = 18;
    static constexpr int emptyTop = 32;
    static constexpr int cardTop = 24;
    static constexpr double scrollSeconds = 0.4;
    static constexpr double fadeTo = 0.26;  // of the height, where the content is fully shown

    // The service and `view` must outlive the transcript; the service's clock times its scrolls and lit words.
    LiveTranscript(const KitContext& kit, SettingsState& settings, const InterpreterObserved& observed,
                   InterpreterCommands& commands, InterpreterSpeech& speech, InterpreterViewState& view,
                   QWidget* parent = nullptr);
    ~LiveTranscript() override;

    // F: InterpreterActions::fontSize plus one (14 ... 35; 19 without a number).
    static double baseSize(const SettingsStore& settings);

    // The read line and what moved of it, which the scrolls follow.
    const TranscriptFollow& follow() const { return follow_; }

    // --- What the tests look at ---
    QScrollArea& scrollArea() const { return *area_; }
    std::vector<LiveTranscriptLine*> lines() const;
    LiveTranscriptLine* line(std::int64_t firstId) const;
    ResumeCard* resumeCard() const { return card_; }
    KitText* emptyText() const { return empty_; }
    KitText* draft() const { return draft_; }
    QWidget& endMarker() const { return *end_; }
    QWidget& topFade() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showCard();
    void showEmpty();
    void showLines();
    void showDraft();
    // Lays the content out now and tells the scroller where the rows and the end lie.
    void settle();
    void scrollToEnd(double seconds);
    void centre(std::int64_t id, double seconds);
    // Brings back what was scrolled to last, a turn later, once the sizes that moved it are settled.
    void scheduleHold();
    void hold();

    const KitContext& kit_;
    const SettingsState& settings_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterSpeech& speech_;
    InterpreterViewState& view_;
    TranscriptFollow follow_;
    QWidget* content_;
    QScrollArea* area_;
    QVBoxLayout* column_;
    QWidget* end_;
    AGroundFade* fade_;
    QWidget* cardRow_ = nullptr;
    ResumeCard* card_ = nullptr;
    KitText* empty_ = nullptr;
    KitText* draft_ = nullptr;
    std::map<std::int64_t, LiveTranscriptLine*> lines_;  // by the id of the line's first sentence
    bool shownOnce_ = false;
    std::optional<std::int64_t> heldRow_;  // the line centred last; none: the end
    bool userScrolled_ = false;            // since the last scroll of its own
    bool holdPending_ = false;
};

}  // namespace tolvex
