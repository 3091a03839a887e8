#pragma once

namespace tolvex {

class AppState;
class TeleprompterController;

// Joins the teleprompter to the interpreter's own window, two windows that know nothing of each other. Main thread
// only.
namespace TeleprompterWiring {

// Points the teleprompter's calls for the own window at the one the app state holds at the time of each call (none
// while it holds none). `state` outlives `teleprompter`.
void joinOwnWindow(TeleprompterController& teleprompter, AppState& state);

}  // namespace TeleprompterWiring

}  // namespace tolvex
