#pragma once

#include <QWidget>

#include <memory>

namespace tolvex {

class AppState;
class InterpreterService;

// The floating teleprompter of the interpreter's lines. Stand-in: no panel.
class TeleprompterController {
public:
    TeleprompterController(AppState& state, InterpreterService& interpreter);
    virtual ~TeleprompterController() = default;

    // Brings up the panel and takes the interpreter's window off the screen. Stand-in: a panel already there is
    // moved onto the app's screen.
    virtual void show();
    // Whether show puts a panel on the screen. The stand-in puts none, so the interpreter stays in the main window.
    virtual bool showsPanel() const { return false; }
    // Takes the panel off the screen, lets go of its content and forgets it: the next show builds a new one.
    virtual void discardPanel();

    // The floating panel while one is up; never one yet.
    std::unique_ptr<QWidget> panel;

protected:
    AppState& state_;
    InterpreterService& interpreter_;
};

}  // namespace tolvex
