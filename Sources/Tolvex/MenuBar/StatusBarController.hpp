#pragma once

#include <functional>

namespace tolvex {

class AppState;

// The status item with its menu. Stand-in: no item.
class StatusBarController {
public:
    explicit StatusBarController(AppState& state);
    virtual ~StatusBarController() = default;

    std::function<void()> onOpenMain = [] {};
    std::function<void()> onQuickTranslate = [] {};
    std::function<void()> onGrammar = [] {};
    std::function<void()> onSettings = [] {};
    std::function<void()> onInterpreter = [] {};
    std::function<void()> onDictation = [] {};
    std::function<void()> onQuit = [] {};

    // Rebuilds the menu from the current settings and texts.
    virtual void rebuild();

protected:
    AppState& state_;
};

}  // namespace tolvex
