#pragma once

#include <QSize>

#include <functional>
#include <string>

#include "App/DebugEnvironment.hpp"

namespace tolvex {

class InterpreterService;
class InterpreterWindowController;

// The harness's look at the interpreter's own window after the file runs: with TOLVEX_CHECK_TOGGLE it minimises
// the window and toggles it, printing what became of it; with that or TOLVEX_CHECK_FOLLOW it prints the window's
// size limits; with TOLVEX_CHECK_FOLLOW it lets the last sentence be "spoken" and takes three pictures of it;
// then it takes "interpreter.png". Pictures go into TOLVEX_SNAPSHOT; one that cannot be written is left out.
namespace InterpreterWindowCheck {

// The follow pictures' waits after the followed sentence starts, and how long its words stay lit.
inline constexpr double followWaits[3] = {1.0, 3.5, 4.0};
inline constexpr double highlightMs = 9000;

// "(535.0, 600.0)": a size as the window line prints it.
std::string sizeText(QSize size);
// The window line from the window's minimum, frame and what a resize to 200 × 200 is clamped to.
std::string windowLine(QSize minimum, QSize frame, QSize resized);

// Runs on the main thread; `pause` lets the app go on meanwhile, `print` writes a line.
void run(InterpreterWindowController& controller, InterpreterService& service, const DebugEnvironment::Values& values,
         const std::function<void(double seconds)>& pause, const std::function<void(const std::string&)>& print);

}  // namespace InterpreterWindowCheck

}  // namespace tolvex
