#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Dictation/DictationService.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "Localization/Localizer.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Shell/Alert.hpp"
#include "Shell/AppMenu.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/TrayIconController.hpp"

class QWidget;

namespace tolvex {

class AppShell;
class AppState;
class HotkeyCenter;
class InlineAssistService;
class InterpreterSessionStore;

// Every call the app shell makes outside itself at start, for the periodic checks, the permission prompts and
// at quit, each replaceable: a record built with its defaults does the real work, and a caller that builds the
// shell may replace any member. Every member is called on the main thread.
struct AppLaunch {
    using Action = std::function<void()>;

    // Reading other applications' text for the text hotkeys; called on a worker thread, each call may block.
    struct TextCapture {
        std::function<std::string()> selectedTextViaAccessibility = AccessibleText::selectedTextViaAccessibility;
        std::function<bool()> selectionIsWebText = AccessibleText::selectionIsWebText;
        // A synthetic copy, the user's clipboard restored afterwards.
        std::function<std::optional<std::string>(std::stop_token stop)> copySelection = TextSystem::copySelection;
        std::function<std::string(bool waitForKeys, std::stop_token stop)> captureSelectedText =
            TextSystem::captureSelectedText;
        std::function<std::optional<std::string>()> clipboardText = TextSystem::clipboardText;
        std::function<TextSystem::InputContext(std::stop_token stop)> readActiveInputContext =
            TextSystem::readActiveInputContext;
    };

    std::function<std::unique_ptr<AppState>()> makeState = liveMakeState;
    std::function<std::unique_ptr<TrayIconController>(AppState& state)> makeTrayIcon = liveMakeTrayIcon;
    std::function<std::unique_ptr<QuickPanelController>(AppState& state)> makeQuickPanel = liveMakeQuickPanel;
    std::function<std::unique_ptr<MainWindowController>(AppState& state)> makeMainWindow = liveMakeMainWindow;
    std::function<std::unique_ptr<SettingsWindowController>(AppState& state)> makeSettingsWindow =
        liveMakeSettingsWindow;
    std::function<std::unique_ptr<WelcomeWindowController>(AppState& state)> makeWelcomeWindow = liveMakeWelcomeWindow;
    std::function<std::unique_ptr<InterpreterWindowController>(AppState& state, InterpreterService& interpreter)>
        makeInterpreterWindow = liveMakeInterpreterWindow;
    TextCapture text;
    std::function<std::unique_ptr<DictationService>(AppState& state)> makeDictation = liveMakeDictation;
    std::function<std::unique_ptr<InterpreterService>(AppState& state)> makeInterpreter = liveMakeInterpreter;
    // Ends the local servers an earlier run left behind.
    Action reapServers = liveReapServers;
    std::function<void(const Localizer& t, const AppMenu::Actions& actions)> installMenu = AppMenu::install;
    std::function<HotkeyCenter&()> hotkeys = liveHotkeys;
    std::function<void(InlineAssistService& service)> startWatcher = liveStartWatcher;
    std::function<void(DictationService& service)> warmUpDictation = liveWarmUpDictation;
    // The translator's local language-model server: whether it runs, and a fresh start of its idle countdown.
    std::function<bool(AppState& state)> localServerRunning = liveLocalServerRunning;
    std::function<void(AppState& state)> touchLocalServer = liveTouchLocalServer;
    // Starts the removal in the background and returns at once.
    std::function<void(InterpreterSessionStore& sessions)> removeOrphanRecordings = liveRemoveOrphanRecordings;
    // The folder of a self-check run, and the harness that takes the started app over: the program sets both to its
    // flavour's (SelfCheckEntry); by default there is no such run.
    std::function<std::optional<std::string>()> snapshotDir = [] { return std::optional<std::string>(); };
    std::function<void(AppShell& shell, const std::string& folder)> debugMode = [](AppShell&, const std::string&) {};
    std::chrono::milliseconds launchPause = std::chrono::seconds(1);
    // Switches the desktop's accessibility on, through which other applications' text is read.
    Action requestTrust = liveRequestTrust;
    // Switches accessibility on and says what still keeps other applications out of reach. X11 asks no permission
    // for watching keys: that grant is always there.
    std::function<void(AppState& state)> askForAccessibility = liveAskForAccessibility;
    // Brings the app forward, runs an alert modally and answers the button chosen (Alert::firstButton for the
    // first).
    std::function<int(const Alert& alert)> showAlert = liveShowAlert;
    std::function<bool()> listenAccessGranted = [] { return true; };
    Action requestListenAccess = [] {};
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
    // A repeating timer that runs the action on the main thread, never stopped; a single one after that many seconds.
    std::function<void(double seconds, Action action)> every = liveEvery;
    std::function<void(double seconds, Action action)> after = liveAfter;
    Action activate = liveActivate;
    // A desktop of X11 has no hidden application to show again.
    Action showHiddenApp = [] {};
    // Shows each window again (restored when minimised, else shown when hidden), then raises the first one.
    std::function<void(const std::vector<QWidget*>& windows)> bringBack = liveBringBack;
    std::function<void(QWidget* window)> raiseAndFocus = liveRaiseAndFocus;
    std::function<void(SettingsWindowController& settings, std::function<void(bool mayClose)> then)>
        askToCloseSettings = liveAskToCloseSettings;
    // Answers a quit that waited: true quits now, false keeps running.
    std::function<void(bool quit)> replyToQuit = liveReplyToQuit;
    std::function<bool()> quitAskedByAnotherProgram = liveQuitAskedByAnotherProgram;
    // Ends every tracked child process.
    Action terminateHelpers = liveTerminateHelpers;

    static std::unique_ptr<AppState> liveMakeState();
    static std::unique_ptr<TrayIconController> liveMakeTrayIcon(AppState& state);
    static std::unique_ptr<QuickPanelController> liveMakeQuickPanel(AppState& state);
    static std::unique_ptr<MainWindowController> liveMakeMainWindow(AppState& state);
    static std::unique_ptr<SettingsWindowController> liveMakeSettingsWindow(AppState& state);
    static std::unique_ptr<WelcomeWindowController> liveMakeWelcomeWindow(AppState& state);
    static std::unique_ptr<InterpreterWindowController> liveMakeInterpreterWindow(AppState& state,
                                                                                  InterpreterService& interpreter);
    static std::unique_ptr<DictationService> liveMakeDictation(AppState& state);
    static std::unique_ptr<InterpreterService> liveMakeInterpreter(AppState& state);
    static void liveReapServers();
    static HotkeyCenter& liveHotkeys();
    static void liveStartWatcher(InlineAssistService& service);
    static void liveWarmUpDictation(DictationService& service);
    static bool liveLocalServerRunning(AppState& state);
    static void liveTouchLocalServer(AppState& state);
    static void liveRemoveOrphanRecordings(InterpreterSessionStore& sessions);
    static void liveAskForAccessibility(AppState& state);
    static int liveShowAlert(const Alert& alert);
    static void liveRequestTrust();
    static void liveEvery(double seconds, Action action);
    static void liveAfter(double seconds, Action action);
    static void liveActivate();
    static void liveBringBack(const std::vector<QWidget*>& windows);
    static void liveRaiseAndFocus(QWidget* window);
    static void liveAskToCloseSettings(SettingsWindowController& settings, std::function<void(bool)> then);
    static void liveReplyToQuit(bool quit);
    static bool liveQuitAskedByAnotherProgram();
    static void liveTerminateHelpers();
};

}  // namespace tolvex
