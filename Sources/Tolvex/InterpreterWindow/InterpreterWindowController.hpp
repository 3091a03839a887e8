#pragma once

#include <functional>
#include <optional>

#include "State/SettingsTab.hpp"

class QWidget;

namespace tolvex {

class AppState;
class InterpreterService;

// The interpreter's window. Stand-in: there is no window to show.
class InterpreterWindowController {
public:
    InterpreterWindowController(AppState& state, InterpreterService& interpreter);
    virtual ~InterpreterWindowController() = default;

    // Set by the shell.
    std::optional<std::function<void()>> openInMainWindow;
    std::function<void(SettingsTab tab)> openSettings = [](SettingsTab) {};
    std::function<void()> openModels = [] {};

    // The window once made; none yet.
    virtual QWidget* window() const;
    virtual void toggle();

protected:
    AppState& state_;
    InterpreterService& interpreter_;
};

// Which view shows the interpreter: its window or the teleprompter.
namespace InterpreterViews {

enum class Kind { window, teleprompter };

// The view the user chose. Stand-in: the window.
Kind current(AppState& state);
// Shows that view and hides the other. Stand-in: nothing to show.
void show(Kind kind, AppState& state);

}  // namespace InterpreterViews

}  // namespace tolvex
