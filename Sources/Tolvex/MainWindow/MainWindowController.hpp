#pragma once

#include <functional>

#include "State/SettingsTab.hpp"

class QWidget;

namespace tolvex {

class AppState;

// The main window. Stand-in: there is no window.
class MainWindowController {
public:
    explicit MainWindowController(AppState& state);
    virtual ~MainWindowController() = default;

    virtual QWidget* window() const;
    // Set by the shell: shows the settings at a tab.
    std::function<void(SettingsTab tab)> onSettings = [](SettingsTab) {};
    // Creates the window once and brings it to the front.
    virtual void show();

protected:
    AppState& state_;
};

}  // namespace tolvex
