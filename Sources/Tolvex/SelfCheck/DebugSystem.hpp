#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "Kit/Style/Appearance.hpp"

namespace tolvex {

class AppDelegate;
class AppState;
class DictationChecks;
class InterpreterService;
class InterpreterWindowController;
class MainWindowController;

// The self-check harness's replaceable system calls; live() makes them with their real defaults.
struct DebugSystem {
    // The TOLVEX_ variables captured at start.
    std::function<DebugEnvironment::Values()> environment = DebugEnvironment::values;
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
    // Interprets the file once per provider, one run after another, then calls `done` on the main thread.
    std::function<void(const std::filesystem::path& file, const std::string& target,
                       const std::vector<std::string>& providers, std::function<void()> done)>
        interpretFile;
    // Opens the interpreter's own window at the snapshot size (TOLVEX_SNAPSHOT_SIZE) before the runs.
    std::function<void(const DebugEnvironment::Values& values)> openInterpreter = [](const DebugEnvironment::Values&) {
    };
    // Looks at that window after the runs (InterpreterWindowCheck).
    std::function<void(const DebugEnvironment::Values& values)> checkInterpreterWindow =
        [](const DebugEnvironment::Values&) {};
    // Shows the main window at the content size of TOLVEX_SNAPSHOT_MAIN_SIZE.
    std::function<void(const DebugEnvironment::Values& values)> showMainWindow = [](const DebugEnvironment::Values&) {};
    // Writes the main window's picture to the file of that name in the TOLVEX_SNAPSHOT folder; nothing without a
    // window.
    std::function<void(const DebugEnvironment::Values& values, const std::string& file)> captureMainWindow =
        [](const DebugEnvironment::Values&, const std::string&) {};
    // Brings the app to the front.
    std::function<void()> activate;
    // Waits while the app goes on.
    std::function<void(double seconds)> pause;
    // Ends the app.
    std::function<void()> terminate;

    // The running app's, for as long as the delegate lives.
    static DebugSystem live(AppDelegate& delegate, std::function<void()> activate);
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
// TOLVEX_SNAPSHOT_TARGET ("ru" when unset) with the interpreter's window open; after the last run the window is
// looked at, the main window is shown, pictured 2.5 s later, and the app ends. False, having done nothing, when no
// file is named.
bool runInterpreterCheck(const DebugEnvironment::Values& values, const DebugSystem& system);

}  // namespace tolvex
