#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Kit/A/AContainers.hpp"

class QHBoxLayout;
class QVBoxLayout;

namespace tolvex {

class AccountState;
class Clock;
class InterfaceState;
class InterpreterControlBar;
class InterpreterLevelBars;
class InterpreterObserved;
class InterpreterCommands;
class InterpreterSpeech;
class InterpreterView;
class KitContext;
class KitLabel;
class LiveTranscript;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// What the interpreter page shows while the interpreter is live: chips to change the source and the two languages,
// a warning strip when the service has something to say, the cloud offer, the running transcript, a footer with the
// input level, the listening state and the voice's lag, and the floating control bar. It keeps nothing: every part
// is built again from the service when what it shows changes. Main thread only.
class LiveScreen : public QWidget {
    Q_OBJECT

public:
    // The warning strip's content.
    struct Strip {
        std::string text;
        AStrip::Kind kind = AStrip::Kind::warn;
        bool modelsButton = false;
        bool retryButton = false;  // in the models' button's place: the download the start waits for failed
        bool operator==(const Strip&) const = default;
    };

    // `view` gives the devices, keeps the transcript's state and opens the models' settings.
    LiveScreen(const InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
               WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
               const InterpreterObserved& observed, InterpreterCommands& commands, InterpreterSpeech& speech,
               InterpreterView& view, QWidget* parent = nullptr);

    // The message, else the silent computer sound; none without either.
    static std::optional<Strip> strip(const KitContext& ui, const ModelsState& models,
                                      const InterpreterObserved& observed);
    // "ws.notListening" while muted, "ws.listening" while listening, "s.in.stopped" otherwise.
    static std::string stateText(const KitContext& ui, const InterpreterObserved& observed);
    // The level bars move only while listening and not muted.
    static bool barsLive(const InterpreterObserved& observed);
    // "ws.lag" with the lag to one decimal in the interface language; none without a lag.
    static std::optional<std::string> lagText(const InterfaceState& ui, const InterpreterObserved& observed);

    // --- What the tests look at ---
    QWidget* chipRow() const { return chips_; }
    AStrip* warningStrip() const { return strip_; }
    LiveTranscript& transcript() const { return *transcript_; }
    InterpreterLevelBars& levelBars() const { return *bars_; }
    KitLabel& stateLabel() const { return *stateLabel_; }
    KitLabel& lagLabel() const { return *lagLabel_; }
    InterpreterControlBar& controlBar() const { return *bar_; }

private:
    void refreshChips();
    void refreshStrip();
    void refreshFooter();
    QWidget* footer();

    const InterfaceState& ui_;
    const ModelsState& models_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterView& view_;
    QVBoxLayout* column_;
    QPointer<QWidget> chips_;
    QPointer<AStrip> strip_;
    LiveTranscript* transcript_;
    InterpreterLevelBars* bars_ = nullptr;
    KitLabel* stateLabel_ = nullptr;
    KitLabel* lagLabel_ = nullptr;
    InterpreterControlBar* bar_;
};

}  // namespace tolvex
