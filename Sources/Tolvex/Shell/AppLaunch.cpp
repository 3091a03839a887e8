/*
 * Holds the real work behind the replaceable calls of AppLaunch: making the state, windows and
 * services, timers, alerts, window activation, the accessibility switch and quitting. The
 * factories take an existing AppState, so liveMakeState comes first, and the interpreter window
 * also needs the interpreter service. These functions call one another directly and not through
 * the record's members, so replacing the activate member, for instance, leaves liveShowAlert and
 * liveBringBack unchanged.
 */
#include "Shell/AppLaunch.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>
#include <QWidget>

#include <string>
#include <thread>

#include "App/AppPaths.hpp"
#include "Audio/AudioRecorder.hpp"
#include "Dictation/DictationService.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "Processes/ServerReaper.hpp"
#include "Processes/Subprocess.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Shell/AppShell.hpp"
#include "Shell/QuitSignals.hpp"
#include "State/AppState.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tray/TrayIconController.hpp"
#include "records/AccessibilityRecords.hpp"
#include "records/ProcessRecordFiles.hpp"

namespace tolvex {

namespace {

// Turns seconds into the whole milliseconds QTimer takes, cutting off the rest: 2.5 gives 2500,
// 0.0015 gives 1.
int milliseconds(double seconds) { return static_cast<int>(seconds * 1000); }

}  // namespace

std::unique_ptr<AppState> AppLaunch::liveMakeState() { return std::make_unique<AppState>(AppEnvironment::live()); }

std::unique_ptr<TrayIconController> AppLaunch::liveMakeTrayIcon(AppState& state) {
    return std::make_unique<TrayIconController>(state.ui(), state.settings(), state.models(), state.links(),
                                                state.workspace(), state.updates());
}

std::unique_ptr<QuickPanelController> AppLaunch::liveMakeQuickPanel(AppState& state) {
    return std::make_unique<QuickPanelController>(state.ui(), state.settings(), state.models(), state.records(),
                                                  state.workspace(), state.links(), state.account());
}

std::unique_ptr<MainWindowController> AppLaunch::liveMakeMainWindow(AppState& state) {
    return std::make_unique<MainWindowController>(state);
}

std::unique_ptr<SettingsWindowController> AppLaunch::liveMakeSettingsWindow(AppState& state) {
    return std::make_unique<SettingsWindowController>(state);
}

std::unique_ptr<WelcomeWindowController> AppLaunch::liveMakeWelcomeWindow(AppState& state) {
    return std::make_unique<WelcomeWindowController>(state.ui(), state.settings(), state.models(), state.workspace(),
                                                     state.links());
}

std::unique_ptr<InterpreterWindowController> AppLaunch::liveMakeInterpreterWindow(AppState& state,
                                                                                  InterpreterService& interpreter) {
    // The service is passed twice because it fills two of the controller's parameters; its speech
    // and live session come from the same object, so the window and the service work on one
    // session.
    return std::make_unique<InterpreterWindowController>(state, interpreter, interpreter, interpreter.speech(),
                                                         interpreter.liveSession());
}

std::unique_ptr<DictationService> AppLaunch::liveMakeDictation(AppState& state) {
    // Dictation gets a recorder of its own, separate from the one made for the interpreter.
    return std::make_unique<DictationService>(state.ui(), state.settings(), state.models(), state.records(),
                                              state.links(), state.shared(), std::make_shared<AudioRecorder>());
}

std::unique_ptr<InterpreterService> AppLaunch::liveMakeInterpreter(AppState& state) {
    return std::make_unique<InterpreterService>(state.ui(), state.settings(), state.models(), state.records(),
                                                state.shared(), state.links(), std::make_shared<AudioRecorder>());
}

void AppLaunch::liveReapServers() { ServerReaper::reap(ModelPaths::models()); }

HotkeyCenter& AppLaunch::liveHotkeys() { return HotkeyCenter::shared(); }

void AppLaunch::liveStartWatcher(InlineAssistService& service) { service.start(); }

void AppLaunch::liveWarmUpDictation(DictationService& service) { service.warmUp(); }

bool AppLaunch::liveLocalServerRunning(AppState& state) {
    return state.models().translator().localServer().isRunning();
}

void AppLaunch::liveTouchLocalServer(AppState& state) { state.models().translator().localServer().touch(); }

// The thread is detached, so nothing waits for it or learns when the removal has ended.
void AppLaunch::liveRemoveOrphanRecordings(InterpreterSessionStore& sessions) {
    // The store lives as long as the app state, which lives until the process ends.
    std::thread([&sessions] { sessions.removeOrphanRecordings(); }).detach();
}

void AppLaunch::liveAskForAccessibility(AppState& state) { AppShell::showAccessibilityAlert(state); }

int AppLaunch::liveShowAlert(const Alert& alert) {
    // Activation comes first because runModal does not return until the alert has ended.
    liveActivate();
    return Alert::runModal(alert);
}

// Sets the IsEnabled property of the session's accessibility bus through the standard D-Bus
// properties interface. It gives up silently if the bus object can't be reached or refuses the
// change, and the process records are then left as they are.
void AppLaunch::liveRequestTrust() {
    QDBusInterface properties("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                              QDBusConnection::sessionBus());
    if (!properties.isValid()) return;
    // Set expects its value wrapped as a D-Bus variant; a bare true would be sent as a plain
    // boolean and not match the method's signature. The call waits for the reply, which the next
    // line needs.
    const QDBusMessage reply =
        properties.call("Set", "org.a11y.Status", "IsEnabled", QVariant::fromValue(QDBusVariant(true)));
    if (reply.type() == QDBusMessage::ErrorMessage) return;
    // The user wants the switch on now: a fieldwatch that turned it on must leave it on at its exit.
    const auto records = helpers::ProcessRecordFiles::inRuntimeFolder(std::string(helpers::accessibilityRecordPrefix));
    // Reached only after the switch was set, so a failed attempt doesn't discard the records.
    if (records) records->removeAll();
}

void AppLaunch::liveEvery(double seconds, Action action) {
    // The application object owns the timer and deletes it at its own end, so the caller gets
    // nothing to keep or stop. The application must therefore exist before this is called.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(action));
    timer->start(milliseconds(seconds));
}

void AppLaunch::liveAfter(double seconds, Action action) {
    // With qApp as the context the action runs on the main thread, and it is dropped if the
    // application object is gone before the time is up.
    QTimer::singleShot(milliseconds(seconds), qApp, std::move(action));
}

// Activates the first visible top-level window in Qt's list and stops there. With no visible
// window it does nothing.
void AppLaunch::liveActivate() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow()) {
            window->activateWindow();
            return;
        }
    }
}

// The entries must not be null. The first window matters most, as it is the one raised; an empty
// list only activates the app.
void AppLaunch::liveBringBack(const std::vector<QWidget*>& windows) {
    for (QWidget* window : windows) {
        // Minimised is tested first because Qt counts a minimised window as visible, so the second
        // test alone would leave it minimised.
        if (window->isMinimized())
            window->showNormal();
        else if (!window->isVisible())
            window->show();
    }
    if (!windows.empty()) liveRaiseAndFocus(windows.front());
    liveActivate();
}

void AppLaunch::liveRaiseAndFocus(QWidget* window) {
    // Raising changes only the stacking order; the keyboard focus has to be asked for separately.
    window->raise();
    window->activateWindow();
}

void AppLaunch::liveAskToCloseSettings(SettingsWindowController& settings, std::function<void(bool)> then) {
    // The answer arrives through the callback, so the caller must continue there and not after
    // this call.
    settings.requestClose(std::move(then));
}

void AppLaunch::liveReplyToQuit(bool quit) {
    // On false nothing needs undoing: the event loop simply goes on running.
    if (quit) QCoreApplication::quit();
}

bool AppLaunch::liveQuitAskedByAnotherProgram() { return QuitSignals::received(); }

void AppLaunch::liveTerminateHelpers() { Subprocess::terminateAll(); }

}  // namespace tolvex
