#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "Audio/AudioDevices.hpp"

class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class InterpreterCommands;
class InterpreterLiveSession;
class InterpreterObserved;
class InterpreterView;
class KitContext;
class RecentSessionsList;
class RecordsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// What the interpreter page shows before a run: cards for the sound to translate (the computer's, the default
// microphone, another input device with its own menu), chips for the two languages, cards for where to follow the
// translation, and Begin with the hotkey's reminder and what the run keeps; the recent sessions below. It keeps
// nothing: the choices are built again from the service, the view's devices and the settings when they change, and
// every pick goes straight to the service or the settings. Main thread only.
class StartScreen : public QWidget {
    Q_OBJECT

public:
    StartScreen(const InterfaceState& ui, SettingsState& settings, const RecordsState& records,
                WorkspaceRoute& workspace, ServiceLinks& links, const InterpreterObserved& observed,
                InterpreterCommands& commands, const InterpreterLiveSession& live, InterpreterView& view,
                QWidget* parent = nullptr);

    // The device menu's label: the name of the listed device in use, else "ws.choose".
    static std::string deviceLabel(const KitContext& ui, const std::string& source,
                                   const std::vector<AudioDevices::Input>& devices);
    // Whether the run's sessions are saved, " · ", whether its speech is recorded.
    static std::string savingLine(const KitContext& ui, bool saving, bool recording);
    // The line for what the next Begin keeps.
    static std::string savingLine(const KitContext& ui, const InterpreterLiveSession& live);

    // --- What the tests look at ---
    // The choices above the recent sessions as now built; they are built anew on each change.
    QWidget* choices() const { return choices_; }

private:
    // Starts the service where it stands and, for the teleprompter, shows it.
    void begin();
    // The other device card's press: the first listed device, nothing without one.
    void chooseOtherDevice();
    void rebuild();
    void orderBeforeRecent(const std::vector<QWidget*>& stops);
    void recentLanded();
    QWidget* sourceCards();
    QWidget* languageRow();
    QWidget* viewCards();
    QWidget* startRow();

    const InterfaceState& ui_;
    SettingsState& settings_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    const InterpreterLiveSession& live_;
    InterpreterView& view_;
    QVBoxLayout* column_;
    QPointer<QWidget> choices_;
    RecentSessionsList* recent_ = nullptr;
    bool folderUnusable_ = false;  // as the recent sessions' last load found the sessions folder
};

}  // namespace tolvex
