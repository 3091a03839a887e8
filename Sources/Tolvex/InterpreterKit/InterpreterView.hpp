#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioDevices.hpp"
#include "Concurrency/Task.hpp"
#include "InterpreterKit/InterpreterViewState.hpp"
#include "State/SettingsTab.hpp"

class QVBoxLayout;

namespace tolvex {

class AppState;
class InterpreterBanner;
class InterpreterControls;
class InterpreterActions;
class InterpreterFooter;
class InterpreterHeader;
class InterpreterPanel;
class InterpreterService;
class LiveScreen;
class StartScreen;
class TranscriptView;
class VoiceBar;

// The interpreter's view, in its own window or (embedded) as the main window's page; the form is fixed when it is
// built. It keeps what the interpreter's views share across redraws. The own window's body is a column: the
// header, the controls and the voice bar (rows between rules in graphite, a card elsewhere), the transcript, the notice
// banner, the cloud offer and the footer; a new skin builds the column again while these fields keep their values.
class InterpreterView : public QWidget {
    Q_OBJECT

public:
    // The translation provider in use and its labels, as the model badge last read them.
    struct Badge {
        std::string id, provider, model;
    };

    InterpreterView(AppState& state, InterpreterService& service, std::function<void(SettingsTab tab)> openSettings,
                    std::function<void()> openModels, bool embedded, QWidget* parent = nullptr);
    ~InterpreterView() override;

    // --- The view's state ---
    bool copied = false;
    std::vector<AudioDevices::Input> devices;
    InterpreterViewState viewState;
    std::optional<bool> online;
    Badge badge;
    const bool embedded;
    std::chrono::system_clock::time_point clock = std::chrono::system_clock::now();
    bool renaming = false;
    std::string newTitle;

    // The page's live screen over this view, for the page to place: a new one at each call.
    LiveScreen* liveMain();
    // The page's start screen, likewise.
    StartScreen* startMain();

    // The page's settings panel over this view, for its right panel; `live` as the page shows its live screen. A
    // new one at each call.
    InterpreterPanel* interpPanel(bool live);

    // Sets `copied` and shows it in the header.
    void setCopied(bool copied);
    InterpreterActions& actions() const { return *actions_; }

    // --- What the tests look at ---
    InterpreterHeader* header() const { return header_; }
    VoiceBar* voiceBar() const { return voiceBar_; }
    QWidget* body() const { return body_; }
    InterpreterControls* controls() const { return controls_; }
    TranscriptView* transcript() const { return transcript_; }
    InterpreterBanner* banner() const { return banner_; }
    InterpreterFooter* footer() const { return footer_; }

Q_SIGNALS:
    // `devices` was read again.
    void devicesChanged();
    // `clock` moved on (embedded only).
    void clockChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindowBody();
    QWidget* controlsBlock();
    void refreshBanner();
    void watchDevices();
    void followListening();

    AppState& state_;
    InterpreterService& service_;
    std::function<void(SettingsTab tab)> openSettings_;
    std::function<void()> openModels_;
    QWidget* backdrop_ = nullptr;
    QPointer<QWidget> body_;
    QVBoxLayout* column_ = nullptr;
    std::unique_ptr<InterpreterActions> actions_;
    InterpreterHeader* header_ = nullptr;
    VoiceBar* voiceBar_ = nullptr;
    InterpreterControls* controls_ = nullptr;
    TranscriptView* transcript_ = nullptr;
    InterpreterBanner* banner_ = nullptr;
    InterpreterFooter* footer_ = nullptr;
    std::unique_ptr<AudioDevices::Changes> deviceWatch_;
    bool ticking_ = false;
    Task<void> tick_;
};

}  // namespace tolvex
