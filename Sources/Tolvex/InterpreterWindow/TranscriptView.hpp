#pragma once

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Interpreter/InterpreterTranscript.hpp"
#include "InterpreterKit/InterpreterViewState.hpp"
#include "InterpreterKit/TranscriptFollow.hpp"
#include "InterpreterKit/TranscriptRow.hpp"

class QScrollArea;
class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class KitText;
class ResumeCard;
class SettingsState;
class SettingsStore;

// The interpreter's running transcript in a scroll area: a row per display line with the provisional draft after
// them, a hint while nothing is heard, or the resume card alone while the service offers to continue a session.
// While the voice reads translations aloud the line being read is held at 45 % of the height with its spoken word
// lit; otherwise the newest finished line is, or the end. A line taller than the room under that place rises so that
// it ends at the bottom. Main thread only.
class TranscriptView : public QWidget {
    Q_OBJECT

public:
    static constexpr double readAt = 0.45;
    static constexpr double spacerShare = 0.55;  // below the end, so the last line can rise to the reading place
    static constexpr double rowScrollSeconds = 0.6;
    static constexpr double endScrollSeconds = 0.45;
    static constexpr std::chrono::milliseconds endRetry{500};

    // The service and `view` must outlive the transcript; the service's clock times its scrolls and lit words.
    TranscriptView(const InterfaceState& ui, SettingsState& settings, const InterpreterObserved& observed,
                   InterpreterCommands& commands, InterpreterSpeech& speech, InterpreterViewState& view,
                   QWidget* parent = nullptr);
    ~TranscriptView() override;

    // InterpreterActions::fontSize, and the sizes made from it.
    static TranscriptFonts fonts(const SettingsStore& settings);

    // The read line and what moved of it, which the scrolls follow.
    const TranscriptFollow& follow() const { return follow_; }
    // Bring the read line to its place, or the end when there is none, on the main queue's next turn.
    void scrollToReadLine(bool animated);
    // The end is sought again `endRetry` later, unless a read line came meanwhile; a later call moves that time.
    void scrollToEnd(bool animated);

    // --- What the tests look at ---
    QScrollArea& scrollArea() const { return *area_; }
    std::vector<TranscriptRow*> rows() const;
    TranscriptRow* row(std::int64_t firstId) const;
    ResumeCard* resumeCard() const { return card_; }
    KitText* emptyText() const { return empty_; }
    KitText* draft() const { return draft_; }
    QWidget& endMarker() const { return *end_; }
    QWidget& spacer() const { return *spacer_; }
    // Whether the second look at the end waits for its time.
    bool endRetryPending() const { return !endRetry_.done(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Settings {
        TranscriptFonts fonts;
        bool showSource = true;
        bool highlight = true;
    };
    Settings settings() const;

    void refresh();
    void showOffer();
    void showEmpty();
    void showLines(const Settings& settings);
    void clearList(bool keepRows);
    void fadeIn(QWidget* row);
    void sizeSpacer();
    // Lays the content out now and writes where its rows and end lie, so that a scroll reads today's places.
    void settle();
    void report(const TranscriptRow& row) const;
    void scrollRowNow(std::int64_t id, double seconds);
    // The row that holds the sentence, none when no row does.
    const TranscriptRow* holding(std::int64_t id) const;
    // Where the row's top goes, as a fraction of the visible height: the reading place, higher for a tall row.
    double readingPlace(const TranscriptRow* row) const;
    void scrollEndNow(double seconds);
    // Without the scroller: puts the widget's top at `fraction` of the visible height, or its bottom at the bottom.
    void place(const QWidget* widget, std::optional<double> fraction);

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterSpeech& speech_;
    InterpreterViewState& view_;
    TranscriptFollow follow_;
    Clock& clock_;
    QWidget* content_;
    QScrollArea* area_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QWidget* end_;
    QWidget* spacer_;
    QWidget* cardRow_ = nullptr;  // holds the card centred
    ResumeCard* card_ = nullptr;
    KitText* empty_ = nullptr;
    KitText* draft_ = nullptr;
    std::map<std::int64_t, TranscriptRow*> rows_;  // by the id of the line's first sentence
    std::vector<std::string> lastTranslations_;    // of the last four sentences: a change there is animated
    Task<void> endRetry_;
};

}  // namespace tolvex
