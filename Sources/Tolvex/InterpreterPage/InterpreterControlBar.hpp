#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QShortcut;

namespace tolvex {

class FirstThatFits;
class InterfaceState;
class InterpreterActions;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class Localizer;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The floating row under the interpreter page's live transcript: mute, the voice, the view switch and Stop or Start,
// on a shadowed capsule. It shows the full rendering when it fits and the icons alone otherwise; Ctrl+1 and Ctrl+2
// switch to the window or the teleprompter while the bar is on screen. It keeps nothing: it is built again from the
// service and the settings whenever they change. Main thread only.
class InterpreterControlBar : public QWidget {
    Q_OBJECT

public:
    static constexpr double shadowBlur = 20;
    static constexpr double shadowDrop = 12;
    static constexpr double shadowOpacity = 0.4;

    InterpreterControlBar(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                          ServiceLinks& links, WorkspaceRoute& workspace, const InterpreterObserved& observed,
                          InterpreterCommands& commands, InterpreterSpeech& speech, QWidget* parent = nullptr);
    ~InterpreterControlBar() override;

    // The voice chip's text: "ws.voice", " · " and the label when on, "ws.voiceOff" when off.
    static std::string voiceText(const Localizer& t, bool on, const std::string& label);

    // The rendering on show: the full or the compact one.
    QWidget* shownBody() const;
    QWidget* fullBody() const { return full_; }
    QWidget* compactBody() const { return compact_; }
    QShortcut& windowShortcut() const { return *toWindow_; }
    QShortcut& teleprompterShortcut() const { return *toTeleprompter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* body(bool compact);

    const InterfaceState& ui_;
    SettingsState& settings_;
    ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    std::unique_ptr<InterpreterActions> actions_;
    QPointer<FirstThatFits> fits_;
    QWidget* full_ = nullptr;
    QWidget* compact_ = nullptr;
    QShortcut* toWindow_;
    QShortcut* toTeleprompter_;
};

}  // namespace tolvex
