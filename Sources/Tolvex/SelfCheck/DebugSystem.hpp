#pragma once

#include <QRect>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Clock.hpp"
#include "Kit/Style/Appearance.hpp"
#include "Net/HttpSession.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SelfCheck/DemoRecorder.hpp"
#include "SpeechOutput/OutsoundTap.hpp"

class QWidget;

namespace tolvex {

class AppShell;
class DictationChecks;
class InterpreterService;
class InterpreterWindowController;
class MainWindowController;

// The self-check harness's replaceable system calls; live() makes them with their real defaults. The waits and the
// calls that block answer through a continuation run on the main thread.
struct DebugSystem {
    using Then = std::function<void()>;

    // The TOLVEX_ variables captured at start.
    std::function<DebugEnvironment::Values()> environment = DebugEnvironment::values;
    // Ends the app through its normal quit path.
    std::function<void()> terminate;
    // Ends the process at once with that status, after flushing standard output; no destructor runs.
    std::function<void(int status)> exit{};
    // Runs `then` on the main thread once that many seconds have gone by on the app's clock; the app goes on
    // meanwhile.
    std::function<void(double seconds, Then then)> pause{};
    // One result line on standard output.
    std::function<void(const std::string& line)> print;
    // Forces the app's light or dark look.
    std::function<void(Appearance appearance)> setAppearance = [](Appearance) {};
    // The main window's translate page starts with this text when the window is first built.
    std::function<void(const std::string& text)> setInitialText = [](const std::string&) {};
    // The settings window on its first tab, the local models shown.
    std::function<void()> showSettings = [] {};
    // The checks that picture the app's windows into the snapshot folder, each ending the app when done.
    std::function<void(const std::string& folder)> stallCheck = [](const std::string&) {};
    std::function<void(const std::string& folder)> snapshotSet = [](const std::string&) {};
    std::function<void(const std::string& folder)> settingsSnapshots = [](const std::string&) {};
    std::function<void(const std::string& folder, const std::string& mode)> welcomeSnapshots =
        [](const std::string&, const std::string&) {};
    std::function<void()> spacesCheck;
    std::function<void(int cycles)> startCheck;
    std::function<void(const std::filesystem::path& file)> dictateFile;
    // Interprets the file once per provider, one run after another, each writing into `demo` when there is one,
    // then calls `done` on the main thread.
    std::function<void(const std::filesystem::path& file, const std::string& target,
                       const std::vector<std::string>& providers, std::shared_ptr<DemoTimeline> demo,
                       std::function<void()> done)>
        interpretFile;
    // Opens the interpreter's own window at the snapshot size (TOLVEX_SNAPSHOT_SIZE) before the runs.
    std::function<void(const DebugEnvironment::Values& values)> openInterpreter = [](const DebugEnvironment::Values&) {
    };
    // Looks at that window after the runs (InterpreterWindowCheck), then runs `then`.
    std::function<void(const DebugEnvironment::Values& values, Then then)> checkInterpreterWindow =
        [](const DebugEnvironment::Values&, const Then& then) { then(); };
    // Shows the main window at the content size of TOLVEX_SNAPSHOT_MAIN_SIZE.
    std::function<void(const DebugEnvironment::Values& values)> showMainWindow = [](const DebugEnvironment::Values&) {};
    // Writes the main window's picture to the file of that name in the TOLVEX_SNAPSHOT folder; nothing without a
    // window.
    std::function<void(const DebugEnvironment::Values& values, const std::string& file)> captureMainWindow =
        [](const DebugEnvironment::Values&, const std::string&) {};
    // The checks that need the app's models: the device speeds (TOLVEX_MEASURE_DEVICES's value) and the whisper
    // download into a folder.
    std::function<void(const std::string& value)> deviceCheck = [](const std::string&) {};
    std::function<void(const std::string& folder)> downloadCheck = [](const std::string&) {};
    // The processor check over the stored interpreter session of that id (CpuCheck), pictures into the folder.
    std::function<void(const std::string& id, const std::string& folder)> cpuCheck = [](const std::string&,
                                                                                        const std::string&) {};
    // The present moment on the app's clock.
    std::function<Clock::Instant()> now{};
    // Runs `work` on a worker of its own, then `then` on the main thread.
    std::function<void(std::function<void()> work, Then then)> background{};
    // The X pointer's modifier and button mask now; 0 without an X display.
    std::function<unsigned()> pointerMask{};
    // Throws std::runtime_error("TOLVEX_CHECK_EXCEPTION").
    std::function<void()> raiseException{};
    // The outsound helper's path; none when it is not installed.
    std::function<std::optional<std::filesystem::path>()> outsoundBinary{};
    // Whether the computer's sound may be captured (OutsoundTap::probePermission); `then` gets yes, no, or none
    // when that cannot be told.
    std::function<void(const std::filesystem::path& binary, std::function<void(std::optional<bool> permitted)> then)>
        probeOutsound{};
    // Starts the outsound helper capturing the computer's sound, with the TOLVEX_ variables as its environment;
    // throws std::system_error when it cannot be started.
    std::function<std::unique_ptr<OutsoundHelper>(const std::filesystem::path& binary,
                                                  std::function<void(std::vector<float>)> onAudio,
                                                  std::function<void(const OutsoundTap::Event&)> onEvent)>
        makeTap{};
    // The programs that play or record sound right now, as one line.
    std::function<std::string()> audioProcesses{};
    // Runs `action` on the main thread that many seconds from now.
    std::function<void(double seconds, Then action)> later{};
    // A GET of the URL on the shared HTTP session; `then` gets the answer, or the failure and an empty answer.
    std::function<void(const std::string& url, std::function<void(HttpData data, std::exception_ptr failure)> then)>
        fetch{};
    // Downloads the whisper and voice-activity models into the folder; `then` gets the status after the download.
    std::function<void(const SharedData& shared, const std::filesystem::path& dir,
                       std::function<void(WhisperModelStatus status)> then)>
        downloadWhisper{};
    // The demo recording of TOLVEX_DEMO_DIR (DemoRecorder::make); none without one.
    std::function<std::shared_ptr<DemoRecorder>(const DebugEnvironment::Values& values)> demoRecorder =
        [](const DebugEnvironment::Values&) { return nullptr; };
    // Starts the recording of the interpreter's window, or of the teleprompter that TOLVEX_DEMO_TELEPROMPTER sizes
    // (DemoTarget); answers what to do once the runs are over.
    std::function<Then(DemoRecorder& recorder, const DebugEnvironment::Values& values)> recordInterpreter =
        [](DemoRecorder&, const DebugEnvironment::Values&) { return Then([] {}); };
    // Plays the demo scene of that name (DemoSceneCheck), ending the app when done.
    std::function<void(const DebugEnvironment::Values& values, const std::string& scene)> demoScene =
        [](const DebugEnvironment::Values&, const std::string&) {};
    // The inline assistant's check in the main window (AssistCheck), its pictures into the folder.
    std::function<void(const std::string& folder)> assistCheck = [](const std::string&) {};
    // Brings the app to the front.
    std::function<void()> activate;
    // Brings the app to the front, then makes the window the active one, raised above the others.
    std::function<void(QWidget* window)> bringForward{};
    // True only while the app is active, the window is the active one and `responder` has the keyboard focus.
    std::function<bool(QWidget* window, QWidget* responder)> inFront{};
    std::function<void(QWidget* window)> miniaturize{};
    // The primary screen's available geometry; none without a screen.
    std::function<std::optional<QRect>()> screen{};

    // The running app's, for as long as the shell lives.
    static DebugSystem live(AppShell& shell, std::function<void()> activate);
};

// The harness's dictation branch, run once after start-up while TOLVEX_SNAPSHOT names an output folder:
// TOLVEX_CHECK_DICTATION runs the spaces check when its text contains "spaces", else the start check (3 cycles
// with "twice", else 1), after bringing the app to the front with "front" and a wait (1 s when the text is exactly
// "1", else 3 s); otherwise TOLVEX_DICTATE_FILE dictates that file, waits 1 s and pictures the main window as
// "dictation.png". Either ends the app when done.
// False, having done nothing, when neither switch is set.
bool runDictationCheck(const DebugEnvironment::Values& values, const DebugSystem& system);

// The harness's interpreter branch, beside the dictation's: TOLVEX_INTERPRET_FILE is interpreted once per provider
// of TOLVEX_INTERPRET_PROVIDERS ("local,api" when unset; split at commas, empty items dropped) into
// TOLVEX_SNAPSHOT_TARGET ("ru" when unset) with the interpreter's window open; with a demo recording (TOLVEX_DEMO_DIR)
// the window is recorded from a second after it opened, the runs write into the recording and it is finished after
// the last one. Then the window is looked at, the main window is shown, pictured 2.5 s later, and the app ends. False,
// having done nothing, when no file is named.
bool runInterpreterCheck(const DebugEnvironment::Values& values, const DebugSystem& system);

}  // namespace tolvex
