#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"

namespace tolvex {

class FirstThatFits;
class InterfaceState;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class ModelsState;
class ServiceLinks;
class SettingsState;
class SettingsStore;
class WorkspaceRoute;

// The row of controls on top of the teleprompter: the listening pill, the two language pickers, the ground's
// opacity (where a compositor lets the desktop show through), the text size, the microphone, the voice and its
// picker, the view switch, stop and close. Every control acts at once through the settings or the service. The full
// form shows while it fits the width, else the compact one. Rebuilt from the settings and the service whenever they
// change; it keeps no state of its own.
class TeleprompterToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 54;
    static constexpr double opacityStep = 0.05;
    static constexpr double sizeStep = 2;

    TeleprompterToolbar(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                        ServiceLinks& links, WorkspaceRoute& workspace, const InterpreterObserved& observed,
                        InterpreterCommands& commands, InterpreterSpeech& speech, std::function<void()> fullWindow,
                        QWidget* parent);

    // The opacity the slider shows: the stored one held within 0 to 1, 0.85 without one.
    static double shownOpacity(const SettingsStore& settings);
    // The percentage beside it ("85 %").
    static std::string percentText(double opacity);
    // What a slider value is stored as: rounded to two decimals.
    static double storedOpacity(double value);
    // The text size a size button stores.
    static double steppedSize(const SettingsStore& settings, bool larger);
    // The source picker's label: the detected language while the source is automatic, upper-cased.
    static std::string sourceLabel(const InterpreterObserved& observed);
    // The voices to pick from, titled by the cloud's names with `extra` (the cloud voice in use).
    static std::vector<DSOption<std::string>> voiceOptions(bool extra);

    // The form on show.
    QWidget* shown() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* body(bool compact);
    QWidget* languages();
    // The ground's opacity where the desktop shows through the panel; elsewhere the full form says why the ground
    // stays solid, and the compact one shows nothing (none).
    QWidget* opacityGroup(bool compact);
    QWidget* solidGround();
    QWidget* sizeButton(bool larger);
    QWidget* voicePicker(bool compact);

    const InterfaceState& ui_;
    SettingsState& settings_;
    const ModelsState& models_;
    ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterSpeech& speech_;
    std::function<void()> fullWindow_;
    QPointer<FirstThatFits> fits_;
};

}  // namespace tolvex
