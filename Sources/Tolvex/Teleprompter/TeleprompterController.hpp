#pragma once

namespace tolvex {

class AppState;
class InterpreterService;

// The floating teleprompter of the interpreter's lines. Stand-in: no panel.
class TeleprompterController {
public:
    TeleprompterController(AppState& state, InterpreterService& interpreter);
    virtual ~TeleprompterController() = default;

protected:
    AppState& state_;
    InterpreterService& interpreter_;
};

}  // namespace tolvex
