#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

#include "Pages/RecordingPlayer.hpp"

class QHBoxLayout;

namespace tolvex {

class InterfaceState;
class ASegBase;
class ADropdownBase;
class KitLabel;
class Waveform;

// The white round play/pause button of the player card.
class PlayPauseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlayPauseButton(QWidget* parent = nullptr);

    // Shows pause while playing, else play, and says so to a screen reader.
    void setShowing(bool playing, const std::string& name);
    bool showsPause() const { return pause_; }

    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool pause_ = false;
};

// The session page's card that replays one recording: play/pause, the waveform to click a place, the time, the
// switch between the heard audio and the spoken translation recorded beside it, and the speed. It follows the
// page's player, which plays whatever it was last given; the card shows its own recording's place only while the
// player holds that one.
class SessionPlayerCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardHeight = 54;

    // `voice` is the spoken translation of `heard`, when one was recorded; `track` 1 shows it. `chooseTrack` runs
    // when the switch picks the other track.
    SessionPlayerCard(const InterfaceState& ui, RecordingPlayer& player, SessionRecording heard,
                      std::optional<SessionRecording> voice, int track, std::function<void(int track)> chooseTrack,
                      QWidget* parent = nullptr);

    // The recording shown: the translation on track 1 when there is one, else the heard audio.
    const SessionRecording& shown() const;
    // Where the card's recording stands: the player's place while it holds that recording, else 0.
    double place() const;
    // Takes up the player's ui.
    void follow();

    PlayPauseButton* playButton() const { return play_; }
    Waveform* waveform() const { return waveform_; }
    KitLabel* time() const { return time_; }
    ASegBase* trackSwitch() const { return switch_; }
    ADropdownBase* speed() const { return speed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool current() const;

    const InterfaceState& ui_;
    RecordingPlayer& player_;
    const SessionRecording heard_;
    const std::optional<SessionRecording> voice_;
    const int track_;
    PlayPauseButton* play_;
    Waveform* waveform_;
    KitLabel* time_;
    ASegBase* switch_ = nullptr;
    ADropdownBase* speed_;
};

}  // namespace tolvex
