#pragma once

#include <QSize>

#include <functional>
#include <string>

#include "App/DebugEnvironment.hpp"

namespace tolvex {

class InterpreterObserved;
class InterpreterSpeech;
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

using Then = std::function<void()>;
// Runs `then` on the main thread that many seconds later; the app goes on meanwhile.
using Pause = std::function<void(double seconds, Then then)>;
using Print = std::function<void(const std::string& line)>;

// Runs on the main thread and returns at once; `done` runs once the last picture is taken.
void run(InterpreterWindowController& controller, const InterpreterObserved& shown, InterpreterSpeech& speech,
         const DebugEnvironment::Values& values, const Pause& pause, const Print& print, Then done);

}  // namespace InterpreterWindowCheck

}  // namespace tolvex
