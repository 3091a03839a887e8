#pragma once

#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tolvex {

class AppState;

// The status item with its menu. Stand-in: an icon in the desktop's tray whose menu checks for updates and quits
// the app, and says when the settings could not be saved. Without a tray it says so once on standard error and
// shows the icon as soon as a tray appears.
class TrayIconController {
public:
    explicit TrayIconController(AppState& state);
    virtual ~TrayIconController();

    std::function<void()> onOpenMain = [] {};
    std::function<void()> onQuickTranslate = [] {};
    std::function<void()> onGrammar = [] {};
    std::function<void()> onSettings = [] {};
    std::function<void()> onInterpreter = [] {};
    std::function<void()> onDictation = [] {};
    std::function<void()> onCheckForUpdates = [] {};
    // A click on the icon itself.
    std::function<void()> onActivated = [] {};
    // Ends the app.
    std::function<void()> onQuit;

    // Rebuilds the menu from the current settings and texts.
    virtual void rebuild();

    // The update item: "upd.available" with the found version and an ellipsis while an update is known, else
    // "upd.menu"; disabled while a check runs.
    struct UpdateItem {
        std::string title;
        bool enabled = true;
        friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
    };
    static UpdateItem updateItem(const AppState& state);

protected:
    AppState& state_;

private:
    void showUpdateItem();
    // A settings save that failed stays in sight until a later one succeeds: the first item of the menu and the
    // icon's tooltip say it, and a new problem is announced once as the tray's notification.
    void showSaveProblem(bool announce);

    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QAction* update_ = nullptr;
    QAction* saveProblem_ = nullptr;
};

}  // namespace tolvex
