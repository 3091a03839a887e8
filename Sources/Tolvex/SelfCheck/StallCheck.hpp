#pragma once

#include <string>

namespace tolvex {

class MainWindowController;
struct DebugSystem;

// How long the main thread is held while the main window opens (TOLVEX_CHECK_SESSIONS): a timer ticking every
// 10 ms notes the longest gap between two ticks, from just before the window is shown. The window is pictured 0.3 s
// and 2.0 s after the start (sessions-0.3.png, sessions-2.0.png; a late first picture is taken at once), and a second
// after the last one the longest gap is printed in whole milliseconds and the app ends. Main thread.
namespace StallCheck {

inline constexpr double pictureTimes[2] = {0.3, 2.0};
inline constexpr double settleSeconds = 1.0;

// "[sessions] longest main-thread stall while opening: 512 ms" for a gap of 0.5127 s.
std::string line(double worstGapSeconds);

void run(MainWindowController& main, const std::string& folder, const DebugSystem& system);

}  // namespace StallCheck

}  // namespace tolvex
