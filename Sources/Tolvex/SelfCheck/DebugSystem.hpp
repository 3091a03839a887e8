#pragma once

#include <filesystem>
#include <functional>

#include "App/DebugEnvironment.hpp"

namespace tolvex {

class DictationChecks;

// The self-check harness's replaceable system calls; live() makes them with their real defaults.
struct DebugSystem {
    std::function<void()> spacesCheck;
    std::function<void(int cycles)> startCheck;
    std::function<void(const std::filesystem::path& file)> dictateFile;
    // Brings the app to the front.
    std::function<void()> activate;
    // Waits while the app goes on.
    std::function<void(double seconds)> pause;
    // Ends the app.
    std::function<void()> terminate;

    static DebugSystem live(DictationChecks& checks, std::function<void()> activate);
};

// The harness's dictation branch, run once after start-up while TOLVEX_SNAPSHOT names an output folder:
// TOLVEX_CHECK_DICTATION runs the spaces check when its text contains "spaces", else the start check (3 cycles
// with "twice", else 1), after bringing the app to the front with "front" and a wait (1 s when the text is exactly
// "1", else 3 s); otherwise TOLVEX_DICTATE_FILE dictates that file and waits 1 s. Either ends the app when done.
// False, having done nothing, when neither switch is set.
bool runDictationCheck(const DebugEnvironment::Values& values, const DebugSystem& system);

}  // namespace tolvex
