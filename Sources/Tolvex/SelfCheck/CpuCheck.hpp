#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "App/DebugEnvironment.hpp"

class QWidget;

namespace tolvex {

class InterpreterService;
class InterpreterWindowController;
class TeleprompterController;
struct DebugSystem;

// What the app's processor does while the interpreter window shows a stored session (TOLVEX_CHECK_CPU's value) and
// one of its sentences is spoken, word by word, for 10 s: the process's CPU time over those 10 s as a share of one
// core, optionally under live traffic (TOLVEX_CHECK_APPEND); then the window is pictured, the teleprompter shown
// and left again, each step reported, and the app ends. Main thread.
namespace CpuCheck {

inline constexpr double settleSeconds = 2.0;
inline constexpr double measuredSeconds = 10.0;
inline constexpr double highlightMs = 10000;
inline constexpr double teleprompterSettle = 1.5;
inline constexpr double fullWindowSettle = 0.5;

// TOLVEX_CHECK_SPEAK_BACK as a decimal whole number (a sign, then digits only); 0 when absent or unreadable.
long long speakBack(const DebugEnvironment::Values& values);
// The sentence spoken among `count` (at least one): `back` from the last, the first at most, the last at least.
std::size_t spokenIndex(std::size_t count, long long back);
// CPU seconds spent over the 10 s as per cent of one core, halves away from zero.
long long percent(double cpuSeconds);
// The process's user plus system time, all threads, in seconds.
double processSeconds();

std::string notFoundLine(const std::string& id);
std::string measuredLine(std::size_t sentences, long long percent);
std::string shownLine(bool panelShown, bool fullWindowHidden);
std::string backLine(bool fullWindowShown, bool panelHidden);

// The app's parts the check looks at.
struct Parts {
    InterpreterWindowController& window;
    InterpreterService& interpreter;
    TeleprompterController* teleprompter = nullptr;
    // The interpreter view that leaving the teleprompter brings up: the main window where the shell opens the
    // interpreter there, else the interpreter's own window.
    std::function<QWidget*()> fullWindow;
    std::function<double()> cpuSeconds = processSeconds;
};

void run(const std::string& id, const std::string& folder, const Parts& parts, const DebugSystem& system);

}  // namespace CpuCheck

}  // namespace tolvex
