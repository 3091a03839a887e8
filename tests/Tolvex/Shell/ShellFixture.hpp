#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Desktop/Hotkey.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/TrayIconController.hpp"

namespace tolvex::test {

// Every fake below writes what it is asked into one list of steps, in the order asked.
using Steps = std::vector<std::string>;

// A hotkey centre that keeps each binding's action; an accelerator that does not parse is a failed binding.
class RecordingHotkeys : public HotkeyCenter {
public:
    explicit RecordingHotkeys(Steps& steps) : steps_(steps) {}

    void bind(const std::string& name, const std::optional<std::string>& accelerator,
              std::function<void()> action) override {
        steps_.push_back("bind " + name + " " + accelerator.value_or("-"));
        if (accelerator && !Hotkey::parse(*accelerator))
            problems_[name] = "invalid";
        else
            actions[name] = std::move(action);
    }
    void releaseAll() override {
        steps_.push_back("releaseAll");
        actions.clear();
        problems_.clear();
    }

    std::map<std::string, std::function<void()>> actions;

private:
    Steps& steps_;
};

class FakeDictation : public DictationService {
public:
    FakeDictation(AppState& state, Steps& steps)
        : DictationService(state.ui(), state.settings(), state.models(), state.records(), state.links(), state.shared(),
                           nullptr),
          steps_(steps) {}
    bool isAvailable() const override { return available; }
    void toggle(std::optional<bool>) override { steps_.push_back("dictation toggle"); }
    bool isIdle() const override { return idle; }
    bool available = false;
    bool idle = true;

private:
    Steps& steps_;
};

class FakeInterpreter : public InterpreterService {
public:
    FakeInterpreter(AppState& state, Steps& steps)
        : InterpreterService(state.ui(), state.settings(), state.models(), state.records(), state.shared(),
                             state.links(), nullptr),
          steps_(steps) {}
    void setInputMuted(bool value) override { steps_.push_back(value ? "mute" : "unmute"); }
    void syncSettings() override { steps_.push_back("syncSettings"); }
    bool isIdle() const override { return idle; }
    void begin() override { steps_.push_back("begin"); }
    bool idle = true;

private:
    Steps& steps_;
};

class FakeTrayIcon : public TrayIconController {
public:
    FakeTrayIcon(AppState& state, Steps& steps)
        : TrayIconController(state.ui(), state.settings(), state.models(), state.links(), state.workspace(),
                             state.updates()),
          steps_(steps) {}
    void rebuild() override { steps_.push_back("rebuild"); }

private:
    Steps& steps_;
};

class RecordingModels : public CountingModels {
public:
    RecordingModels(const Parts& parts, Steps& steps) : CountingModels(parts), steps_(steps) {}
    void ensureSpeechDetector() override { steps_.push_back("ensureSpeechDetector"); }

private:
    Steps& steps_;
};

class RecordingState : public CountingState {
public:
    RecordingState(AppEnvironment environment, Steps& steps)
        : CountingState(
              std::move(environment),
              [&steps](const ModelsState::Parts& parts) { return std::make_unique<RecordingModels>(parts, steps); }),
          steps_(steps) {}
    void finishAccountSignIn(const std::string& url) override { steps_.push_back("signIn " + url); }

private:
    Steps& steps_;
};

// A quick panel that notes what it shows, and whether on the main thread.
class FakeQuickPanel : public QuickPanelController {
public:
    FakeQuickPanel(AppState& state, Steps& steps)
        : QuickPanelController(state.ui(), state.settings(), state.models(), state.records(), state.workspace(),
                               state.links(), state.account()),
          steps_(steps) {}
    void showTranslation(const std::string& text, const std::optional<std::string>& target) override {
        steps_.push_back("translate [" + text + "]" + (target ? " to " + *target : "") + thread());
    }
    void showClipboard(const std::string& text) override { steps_.push_back("clipboard [" + text + "]" + thread()); }
    void showGrammar(const GrammarSource& source) override {
        steps_.push_back("grammar [" + source.text + "]" + (source.replacesWholeField ? " whole" : "") + thread());
    }

private:
    static std::string thread() { return QThread::currentThread() == qApp->thread() ? "" : " off the main thread"; }
    Steps& steps_;
};

// The windows a test lets exist, by name: "welcome", "main", "interpreter", "settings".
struct Windows {
    std::set<std::string> made;
    std::map<std::string, std::unique_ptr<QWidget>> widgets;

    QWidget* of(const std::string& name) {
        if (!made.contains(name)) return nullptr;
        auto& widget = widgets[name];
        if (!widget) {
            widget = std::make_unique<QWidget>();
            widget->setObjectName(QString::fromStdString(name));
        }
        return widget.get();
    }
};

class FakeMainWindow : public MainWindowController {
public:
    FakeMainWindow(AppState& state, Windows& windows, Steps& steps)
        : MainWindowController(state), windows_(windows), steps_(steps) {}
    QWidget* window() const override { return windows_.of("main"); }
    void show() override { steps_.push_back("show main"); }

private:
    Windows& windows_;
    Steps& steps_;
};

class FakeSettingsWindow : public SettingsWindowController {
public:
    FakeSettingsWindow(AppState& state, Windows& windows, Steps& steps)
        : SettingsWindowController(state), edits(state.settings()), windows_(windows), steps_(steps) {}
    QWidget* window() const override { return windows_.of("settings"); }
    SettingsDraft* draft() override { return &edits; }
    void show(std::optional<SettingsTab> tab, bool, const std::optional<std::string>&) override {
        steps_.push_back(tab == SettingsTab::permissions ? "show settings permissions" : "show settings");
    }
    SettingsDraft edits;

private:
    Windows& windows_;
    Steps& steps_;
};

class FakeWelcomeWindow : public WelcomeWindowController {
public:
    FakeWelcomeWindow(AppState& state, Windows& windows)
        : WelcomeWindowController(state.ui(), state.settings(), state.models(), state.workspace(), state.links()),
          windows_(windows) {}
    QWidget* window() const override { return windows_.of("welcome"); }

private:
    Windows& windows_;
};

class FakeInterpreterWindow : public InterpreterWindowController {
public:
    FakeInterpreterWindow(AppState& state, InterpreterService& interpreter, Windows& windows)
        : InterpreterWindowController(state, interpreter, interpreter, interpreter.speech(), interpreter.liveSession()),
          windows_(windows) {}
    QWidget* window() const override { return windows_.of("interpreter"); }

private:
    Windows& windows_;
};

// The real shell, with its pruning and its text actions recorded.
class RecordingShell : public AppShell {
public:
    RecordingShell(AppLaunch launch, Steps& steps) : AppShell(std::move(launch)), steps_(steps) {}
    void quickTranslate() override {
        steps_.push_back("quickTranslate");
        if (runTextActions) AppShell::quickTranslate();
    }
    void grammar() override {
        steps_.push_back("grammar");
        if (runTextActions) AppShell::grammar();
    }
    void pruneHistory() override {
        steps_.push_back("pruneHistory");
        AppShell::pruneHistory();
    }
    bool runTextActions = false;

private:
    Steps& steps_;
};

// A launched shell whose services and launch-record members are fakes that record into `steps`.
class ShellFixture : public AppStateFixture {
protected:
    ShellFixture() = default;
    ~ShellFixture() override {
        shell.reset();
        windows.widgets.clear();
        TextSystem::system = TextSystemCalls{};
    }

    AppLaunch fakeLaunch() {
        AppLaunch launch;
        launch.reapServers = [] {};
        launch.makeState = [this]() -> std::unique_ptr<AppState> {
            auto environment = this->environment();
            environment.services.applyUILanguage = [this](const auto&) { steps.push_back("reloadLocale"); };
            if (!debug) switches({});
            auto state = std::make_unique<RecordingState>(std::move(environment), steps);
            const auto told = [this] { steps.push_back("settingsVersion"); };
            state->settings().version.onChange(state.get(), told);
            return state;
        };
        launch.installMenu = [this](const Localizer&, const AppMenu::Actions&) { steps.push_back("installMenu"); };
        launch.makeDictation = [this](AppState& state) {
            auto made = std::make_unique<FakeDictation>(state, steps);
            dictation = made.get();
            return made;
        };
        launch.makeInterpreter = [this](AppState& state) {
            auto made = std::make_unique<FakeInterpreter>(state, steps);
            interpreter = made.get();
            return made;
        };
        launch.makeTrayIcon = [this](AppState& state) { return std::make_unique<FakeTrayIcon>(state, steps); };
        launch.makeQuickPanel = [this](AppState& state) { return std::make_unique<FakeQuickPanel>(state, steps); };
        launch.makeMainWindow = [this](AppState& state) {
            return std::make_unique<FakeMainWindow>(state, windows, steps);
        };
        launch.makeSettingsWindow = [this](AppState& state) {
            auto made = std::make_unique<FakeSettingsWindow>(state, windows, steps);
            settingsWindow = made.get();
            return made;
        };
        launch.makeWelcomeWindow = [this](AppState& state) {
            return std::make_unique<FakeWelcomeWindow>(state, windows);
        };
        launch.makeInterpreterWindow = [this](AppState& state, InterpreterService& interpreter) {
            return std::make_unique<FakeInterpreterWindow>(state, interpreter, windows);
        };
        launch.showHiddenApp = [this] { steps.push_back("showHiddenApp"); };
        launch.activate = [this] { steps.push_back("activate"); };
        launch.bringBack = [this](const std::vector<QWidget*>& shown) {
            std::string names;
            for (QWidget* window : shown) names += " " + window->objectName().toStdString();
            steps.push_back("bringBack" + names);
        };
        launch.raiseAndFocus = [this](QWidget* window) {
            steps.push_back("front " + window->objectName().toStdString());
        };
        launch.askToCloseSettings = [this](SettingsWindowController&, std::function<void(bool)> then) {
            steps.push_back("askToCloseSettings");
            answerSettings = std::move(then);
        };
        launch.replyToQuit = [this](bool quit) { steps.push_back(quit ? "quit" : "keep running"); };
        launch.quitAskedByAnotherProgram = [this] { return quitByAnotherProgram; };
        launch.removeOrphanRecordings = [](InterpreterSessionStore&) {};
        launch.hotkeys = [this]() -> HotkeyCenter& { return hotkeys; };
        launch.startWatcher = [this](InlineAssistService&) { steps.push_back("startWatcher"); };
        launch.warmUpDictation = [this](DictationService&) { steps.push_back("warmUpDictation"); };
        launch.localServerRunning = [this](AppState&) {
            steps.push_back("localServerRunning");
            return localServerRuns;
        };
        launch.touchLocalServer = [this](AppState&) { steps.push_back("touchLocalServer"); };
        launch.every = [](double, AppLaunch::Action) {};
        launch.after = [](double, AppLaunch::Action) {};
        launch.snapshotDir = [this] { return snapshot; };
        launch.debugMode = [](AppShell&, const std::string&) {};
        launch.launchPause = std::chrono::milliseconds(0);
        launch.askForAccessibility = [](AppState&) {};
        launch.requestTrust = [this] { steps.push_back("requestTrust"); };
        launch.listenAccessGranted = [this] { return listenGranted; };
        launch.requestListenAccess = [this] { steps.push_back("requestListenAccess"); };
        return launch;
    }

    // Launches the shell, runs its start-up work and forgets the steps it took.
    void launch() {
        shell = std::make_unique<RecordingShell>(fakeLaunch(), steps);
        shell->startUp();
        main->drain();
        QCoreApplication::processEvents();
        steps.clear();
    }

    Steps steps;
    RecordingHotkeys hotkeys{steps};
    FakeDictation* dictation = nullptr;
    FakeInterpreter* interpreter = nullptr;
    FakeSettingsWindow* settingsWindow = nullptr;
    Windows windows;
    std::function<void(bool quit)> answerSettings;
    bool quitByAnotherProgram = false;
    bool localServerRuns = false;
    bool listenGranted = false;
    std::optional<std::string> snapshot;
    std::unique_ptr<RecordingShell> shell;
};

}  // namespace tolvex::test
