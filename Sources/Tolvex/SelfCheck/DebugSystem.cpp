/*
 * Builds the self-check record for the running app and drives its dictation and interpreter
 * branches. live first binds the calls that need only the shell's objects, then lets DebugPlatform
 * add the platform's, and last adds the checks that use the record itself through a copy. The two
 * run functions read their switches, start the work and return at once; the rest happens in
 * continuations, which carry copies of the record and the values and finish by calling terminate.
 */
#include "SelfCheck/DebugSystem.hpp"

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <sstream>
#include <thread>

#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Dictation/DictationChecks.hpp"
#include "InterpreterService/InterpreterDebugRun.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "SelfCheck/AssistCheck.hpp"
#include "SelfCheck/CpuCheck.hpp"
#include "SelfCheck/DebugPlatform.hpp"
#include "SelfCheck/DemoSceneCheck.hpp"
#include "SelfCheck/DemoTarget.hpp"
#include "SelfCheck/DeviceSpeedCheck.hpp"
#include "SelfCheck/InterpreterWindowCheck.hpp"
#include "SelfCheck/NetworkChecks.hpp"
#include "SelfCheck/SettingsSnapshots.hpp"
#include "SelfCheck/SnapshotSet.hpp"
#include "SelfCheck/SnapshotSize.hpp"
#include "SelfCheck/StallCheck.hpp"
#include "SelfCheck/WelcomeSnapshots.hpp"
#include "SelfCheck/WindowCapture.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex {

namespace {

// How long the main window settles before its picture.
constexpr double mainWindowSettle = 2.5;
// Seconds, as handed to pause, between opening the interpreter's window and starting its
// recording.
constexpr double demoSettle = 1.0;

}  // namespace

// The runs block, so they go on a thread of their own while the app's event loop goes on. A quit meanwhile (a
// SIGTERM, say) stops them and waits for them before the service they use goes.
DebugSystem DebugSystem::live(AppShell& shell, std::function<void()> activate) {
    // Shared because the three dictation closures below, and each copy of the record, use the same
    // checks after this function has returned. The other objects are captured by reference and
    // belong to the shell.
    auto checks = std::make_shared<DictationChecks>(*shell.dictation(), *shell.dictationOverlay());
    AppState& state = *shell.state();
    InterpreterService& interpreter = *shell.interpreter();
    InterpreterWindowController& window = *shell.interpreterWindow();
    MainWindowController& mainWindow = *shell.mainWindow();
    SettingsWindowController& settings = *shell.settingsWindow();
    WelcomeWindowController& welcome = *shell.welcomeWindow();
    const auto quit = [&shell] { shell.quit(); };
    // Designated initialisers must follow the order in which the header declares the fields, so a
    // new entry goes at its field's place.
    DebugSystem system{
        .terminate = quit,
        .print = DictationChecks::livePrint,
        .setAppearance = [](Appearance appearance) { ThemeHub::shared().setAppearance(appearance); },
        .setInitialText = [&mainWindow](const std::string& text) { mainWindow.initialText = text; },
        .showSettings = [&settings] { settings.show(SettingsTab::provider, true, std::nullopt); },
        .welcomeSnapshots = [&welcome, quit](
                                const std::string& folder,
                                const std::string& mode) { WelcomeSnapshots::run(welcome, folder, mode, quit); },
        .spacesCheck = [checks] { checks->spacesCheck(); },
        .startCheck = [checks](int cycles) { checks->startCheck(cycles); },
        .dictateFile = [checks](const std::filesystem::path& file) { checks->dictate(file); },
        .interpretFile =
            [&interpreter, &state](const std::filesystem::path& file, const std::string& target,
                                   const std::vector<std::string>& providers, std::shared_ptr<DemoTimeline> demo,
                                   std::function<void()> done) {
                // Held through a shared pointer so that the quit handler below can own the thread.
                // File, target and providers are copied into it, since the caller's references may
                // be gone while it runs.
                auto runs = std::make_shared<std::jthread>([&interpreter, &state, file, target, providers,
                                                            demo = std::move(demo),
                                                            done = std::move(done)](std::stop_token stop) {
                    try {
                        for (const auto& provider : providers) {
                            // Each provider gets a fresh run object, while the timeline is shared,
                            // so with "local,api" both runs write into the same demo.
                            InterpreterDebugRun run(interpreter, state.models(), state.records());
                            run.demo = demo;
                            run.run(file, target, provider, stop);
                        }
                    } catch (const CancellationError&) {
                        // A cancelled run skips the remaining providers and never calls done, so
                        // the steps that follow the runs do not start during a quit.
                        return;
                    }
                    // The last run may end normally although a stop came in meanwhile; this test
                    // keeps done from being posted then too.
                    if (!stop.stop_requested()) MainQueue::shared()->post(done);
                });
                // This connection keeps the thread object alive. Without it the last pointer would
                // go when interpretFile returns, and the jthread's destructor would request a stop
                // and block the main thread until the run had ended.
                QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [runs] {
                    runs->request_stop();
                    // The stop request comes first, since this join blocks the main thread until
                    // the run has noticed it and returned.
                    if (runs->joinable()) runs->join();
                });
            },
        .openInterpreter =
            [&window](const DebugEnvironment::Values& values) {
                window.open();
                SnapshotSize::resize(window.window(), values);
            },
        .showMainWindow =
            [&mainWindow](const DebugEnvironment::Values& values) {
                mainWindow.show();
                SnapshotSize::resize(mainWindow.window(), values, "TOLVEX_SNAPSHOT_MAIN_SIZE");
            },
        .captureMainWindow =
            [&mainWindow](const DebugEnvironment::Values& values, const std::string& file) {
                const auto folder = values.find("TOLVEX_SNAPSHOT");
                if (folder != values.end()) WindowCapture::save(mainWindow.window(), folder->second, file);
            },
        .demoRecorder =
            [&state](const DebugEnvironment::Values& values) {
                return DemoRecorder::make(values, state.records().clock(), DictationChecks::livePrint);
            },
        .recordInterpreter =
            [&window, &state](DemoRecorder& recorder, const DebugEnvironment::Values& values) {
                // The cast gives null when the linked teleprompter is absent or of another type,
                // and that null is passed on.
                return DemoTarget::record(recorder, window.window(),
                                          dynamic_cast<TeleprompterController*>(state.links().teleprompter), values);
            },
        .activate = std::move(activate),
    };
    // Must come before the closures below: each copies the record when it is created, so a later
    // install would leave pause, exit and the others empty in those copies, and calling an empty
    // std::function throws. A capture by reference would dangle, because the record is a local
    // that is returned.
    DebugPlatform::install(system, state.records().clock());
    // The checks below reach the platform through a copy of the record as it stands here.
    system.stallCheck = [&mainWindow, system](const std::string& folder) {
        StallCheck::run(mainWindow, folder, system);
    };
    system.checkInterpreterWindow = [&window, &interpreter, system](const DebugEnvironment::Values& values,
                                                                    DebugSystem::Then then) {
        InterpreterWindowCheck::run(window, interpreter, interpreter.speech(), values, system.pause, system.print,
                                    std::move(then));
    };
    system.demoScene = [&shell, system](const DebugEnvironment::Values& values, const std::string& scene) {
        DemoSceneCheck::run(values, scene, system, DemoSceneCalls::live(shell), *shell.inlineAssist());
    };
    system.assistCheck = [&shell, &state, &mainWindow, system](const std::string& folder) {
        // Run by the check when it wants the window: the translate page is selected before the
        // window is shown, and the window is read only after show.
        const auto showMain = [&state, &mainWindow] {
            state.workspace().go(WorkspacePage::translate);
            mainWindow.show();
            return mainWindow.window();
        };
        AssistCheck::run(folder, system, DemoSceneCalls::live(shell), showMain, state.records().clock());
    };
    system.snapshotSet = [&shell, system](const std::string& folder) { SnapshotSet::run(shell, folder, system); };
    system.settingsSnapshots = [&state, &mainWindow, system](const std::string& folder) {
        SettingsSnapshots::run(state.workspace(), mainWindow, folder, system);
    };
    system.deviceCheck = [&state, system](const std::string& value) {
        DeviceSpeedCheck::run(value, state.models().diagnostics(), state.models().modelDevices(), system);
    };
    system.downloadCheck = [&state, system](const std::string& folder) {
        NetworkChecks::download(state.shared(), folder, system);
    };
    system.cpuCheck = [&window, &interpreter, &state, &mainWindow, system](const std::string& id,
                                                                           const std::string& folder) {
        // Asked at each call instead of once here, so the answer follows openInMainWindow if that
        // changes while the check runs.
        const auto fullWindow = [&window, &mainWindow] {
            return window.openInMainWindow ? mainWindow.window() : window.window();
        };
        CpuCheck::run(
            id, folder,
            {window, interpreter, dynamic_cast<TeleprompterController*>(state.links().teleprompter), fullWindow},
            system);
    };
    return system;
}

// The order of the two tests gives TOLVEX_CHECK_DICTATION precedence when both switches are set,
// as in the switch table. True means only that the check has been started.
bool runDictationCheck(const DebugEnvironment::Values& values, const DebugSystem& system) {
    if (const auto check = values.find("TOLVEX_CHECK_DICTATION"); check != values.end()) {
        const std::string& text = check->second;
        if (text.find("front") != std::string::npos) system.activate();
        // The words may be combined: "front twice" activates the app, waits 3 s and runs 3 cycles.
        // With "spaces twice" the spaces check wins and "twice" has no effect. An empty text waits
        // 3 s and runs 1 cycle.
        system.pause(text == "1" ? 1 : 3, [system, text] {
            if (text.find("spaces") != std::string::npos)
                system.spacesCheck();
            else
                system.startCheck(text.find("twice") != std::string::npos ? 3 : 1);
            system.terminate();
        });
        return true;
    }
    if (const auto file = values.find("TOLVEX_DICTATE_FILE"); file != values.end()) {
        // A relative path is resolved now, against the current working directory.
        system.dictateFile(std::filesystem::absolute(file->second));
        // The second counts from the return of dictateFile, and the picture must be taken before
        // terminate.
        system.pause(1, [system, values] {
            system.captureMainWindow(values, "dictation.png");
            system.terminate();
        });
        return true;
    }
    return false;
}

bool runInterpreterCheck(const DebugEnvironment::Values& values, const DebugSystem& system) {
    const auto file = values.find("TOLVEX_INTERPRET_FILE");
    if (file == values.end()) return false;
    const auto named = values.find("TOLVEX_INTERPRET_PROVIDERS");
    // "local,,api" gives two providers, local and api. A variable that is set but empty gives
    // none; the live interpretFile then runs nothing and goes straight to its done step.
    std::istringstream list(named == values.end() ? "local,api" : named->second);
    std::vector<std::string> providers;
    for (std::string provider; std::getline(list, provider, ',');)
        if (!provider.empty()) providers.push_back(provider);
    const auto target = values.find("TOLVEX_SNAPSHOT_TARGET");
    system.openInterpreter(values);
    const auto demo = system.demoRecorder(values);
    // Everything is captured by value, since this closure may start a second later, after the
    // function has returned. The afterRuns argument lets the recorded and the unrecorded case
    // share these steps.
    const auto runs = [system, values, demo, file = std::filesystem::absolute(file->second),
                       target = target == values.end() ? "ru" : target->second,
                       providers](const DebugSystem::Then& afterRuns) {
        system.interpretFile(file, target, providers, demo, [system, values, demo, afterRuns] {
            // The recording is finished before afterRuns and before the window check, so neither
            // falls within it. The captured pointer keeps the recorder alive until here.
            if (demo) demo->finish();
            afterRuns();
            system.checkInterpreterWindow(values, [system, values] {
                system.showMainWindow(values);
                system.pause(mainWindowSettle, [system, values] {
                    system.captureMainWindow(values, "main.png");
                    system.terminate();
                });
            });
        });
    };
    // With nothing to record there is no need to settle: the runs start at once and have an empty
    // step after them.
    if (!demo) {
        runs([] {});
        return true;
    }
    // The window settles before its recording starts.
    system.pause(demoSettle, [system, demo, runs, values] { runs(system.recordInterpreter(*demo, values)); });
    return true;
}

}  // namespace tolvex
