#pragma once

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace tolvex {

class AppState;

// The status item with its menu. Stand-in: an icon in the desktop's tray whose menu quits the app. Without a tray
// it says so once on standard error and shows the icon as soon as a tray appears.
class StatusBarController {
public:
    explicit StatusBarController(AppState& state);
    virtual ~StatusBarController();

    std::function<void()> onOpenMain = [] {};
    std::function<void()> onQuickTranslate = [] {};
    std::function<void()> onGrammar = [] {};
    std::function<void()> onSettings = [] {};
    std::function<void()> onInterpreter = [] {};
    std::function<void()> onDictation = [] {};
    // A click on the icon itself.
    std::function<void()> onActivated = [] {};
    // Ends the app.
    std::function<void()> onQuit;

    // Rebuilds the menu from the current settings and texts.
    virtual void rebuild();

protected:
    AppState& state_;

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace tolvex
