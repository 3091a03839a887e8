#pragma once

#include <functional>

#include "App/DebugEnvironment.hpp"

class QWidget;

namespace tolvex {

class DemoRecorder;
class TeleprompterController;

// The window that the interpreter file run's demo records: the interpreter's own window, or, with a size in
// TOLVEX_DEMO_TELEPROMPTER and a teleprompter, its panel shown at that size at its old origin.
namespace DemoTarget {

// Starts recording the target. Answers what to do once the runs are over: the panel's kept frame, which the resize
// rewrote, goes back to what it was (or away again when there was none); nothing when the window was recorded.
std::function<void()> record(DemoRecorder& recorder, QWidget* interpreterWindow, TeleprompterController* teleprompter,
                             const DebugEnvironment::Values& values);

}  // namespace DemoTarget

}  // namespace tolvex
