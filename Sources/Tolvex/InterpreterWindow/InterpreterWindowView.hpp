#pragma once

#include <QPointer>

#include "InterpreterKit/InterpreterView.hpp"

class QVBoxLayout;

namespace tolvex {

class AccountState;
class Clock;
class InterfaceState;
class InterpreterBanner;
class InterpreterControls;
class InterpreterFooter;
class InterpreterHeader;
class InterpreterLiveSession;
class ServiceLinks;
class TranscriptView;
class VoiceBar;
class WorkspaceRoute;

// The interpreter's own window's body: a column of the header, the controls and the voice bar (rows between rules
// in graphite, a card elsewhere), the transcript, the notice banner, the cloud offer and the footer. A new skin
// builds the column again while the view's state keeps its values.
class InterpreterWindowView : public InterpreterView {
    Q_OBJECT

public:
    InterpreterWindowView(const InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                          WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                          const InterpreterObserved& observed, InterpreterCommands& commands, InterpreterSpeech& speech,
                          const InterpreterLiveSession& live, std::function<void(SettingsTab tab)> openSettings,
                          std::function<void()> openModels, QWidget* parent = nullptr);
    ~InterpreterWindowView() override;

    // --- What the tests look at ---
    InterpreterHeader* header() const { return header_; }
    VoiceBar* voiceBar() const { return voiceBar_; }
    QWidget* body() const { return body_; }
    InterpreterControls* controls() const { return controls_; }
    TranscriptView* transcript() const { return transcript_; }
    InterpreterBanner* banner() const { return banner_; }
    InterpreterFooter* footer() const { return footer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBody();
    QWidget* controlsBlock();
    void refreshBanner();

    const InterfaceState& ui_;
    Clock& clock_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    InterpreterSpeech& speech_;
    const InterpreterLiveSession& live_;
    QWidget* backdrop_ = nullptr;
    QPointer<QWidget> body_;
    QVBoxLayout* column_ = nullptr;
    InterpreterHeader* header_ = nullptr;
    VoiceBar* voiceBar_ = nullptr;
    InterpreterControls* controls_ = nullptr;
    TranscriptView* transcript_ = nullptr;
    InterpreterBanner* banner_ = nullptr;
    InterpreterFooter* footer_ = nullptr;
};

}  // namespace tolvex
