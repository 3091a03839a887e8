#pragma once

#include <string>

namespace tolvex {

class AppShell;
struct DebugSystem;

// The harness's default pictures, taken when no check switch is set: the main window, the quick panel and the tray's
// menu panel, prepared from the snapshot switches.
namespace SnapshotSet {

inline constexpr const char* mainText =
    "The meeting has been moved to Thursday afternoon because half of the team is still on vacation.";
inline constexpr const char* translateSample = "If you want to learn faster, start asking better questions.";
inline constexpr const char* grammarSample = "Я вчера видишь кота и он мне понравилась";
inline constexpr double settleSeconds = 12;

// Opens the surfaces, lets them settle for TOLVEX_SNAPSHOT_WAIT seconds (12 when unset or not a number), prints the
// main window's translation on one line, writes main.png, hud.png and tray.png (always dark) into the folder and
// ends the app. Main thread.
void run(AppShell& shell, const std::string& folder, const DebugSystem& system);

}  // namespace SnapshotSet

}  // namespace tolvex
