#pragma once

#include <QAbstractButton>

#include <memory>
#include <string>

#include "Kit/A/AIconButton.hpp"

namespace tolvex {

class InterfaceState;
class InterpreterActions;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The small round buttons that steer a running interpreter from compact surfaces (the teleprompter's toolbar):
// each reads the interpreter and the settings and acts on them directly. Main thread only.

// Mutes or resumes listening; only while a run starts or listens.
class InterpreterMuteRound : public AIconButton {
    Q_OBJECT

public:
    InterpreterMuteRound(const InterfaceState& ui, const InterpreterObserved& observed, InterpreterCommands& commands,
                         const std::string& anchorName, QWidget* parent = nullptr);

private:
    void refresh();

    const InterfaceState& ui_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
};

// Switches the spoken translation on or off, always enabled.
class InterpreterVoiceRound : public AIconButton {
    Q_OBJECT

public:
    InterpreterVoiceRound(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                          const InterpreterObserved& observed, InterpreterCommands& commands, InterpreterSpeech& speech,
                          const std::string& anchorName, QWidget* parent = nullptr);
    ~InterpreterVoiceRound() override;

    bool on() const;

private:
    void refresh();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    std::unique_ptr<InterpreterActions> actions_;
};

// Finishes the open phrase, stops, and takes the interpreter back to the main window; only while a run starts or
// listens. A danger-red circle with a white rounded square.
class InterpreterStopRound : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double size = 30;
    static constexpr double square = 10;
    static constexpr double squareRadius = 2;
    static constexpr double squareLine = 1.6;

    InterpreterStopRound(const InterfaceState& ui, SettingsState& settings, ServiceLinks& links,
                         WorkspaceRoute& workspace, const InterpreterObserved& observed, InterpreterCommands& commands,
                         const std::string& anchorName, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {int(size), int(size)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void refresh();

    const InterfaceState& ui_;
    SettingsState& settings_;
    ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
};

}  // namespace tolvex
