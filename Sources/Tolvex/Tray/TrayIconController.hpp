#pragma once

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Concurrency/SerialQueue.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "Tray/MenuPanel.hpp"
#include "Tray/TrayIcon.hpp"

class QAction;
class QMenu;

namespace tolvex {

class DictationWatch;
class InterfaceState;
class KitContext;
class ModelsState;
class ServiceLinks;
class SettingsState;
class UpdatesState;
class WorkspaceRoute;

// The status item: an icon in the desktop's tray whose left or right click opens the menu panel beside it, with the
// app's actions and their hotkeys, the load of the app and its servers (sampled every 5 seconds on a queue of its
// own), an update row while an update is known, and, while the interpreter listens, its controls. The status menu
// holds the same rows and says when the settings could not be saved; a holder without a click handler shows it.
class TrayIconController {
public:
    // Measures the load; called on the sampling queue only. None: what the app and its servers use now.
    using Sampler = std::function<std::optional<UsageSample>()>;
    // Calls the tick on the main thread every `seconds`. None: a timer of the controller's own.
    using Scheduler = std::function<void(double seconds, std::function<void()> tick)>;

    // Without an item the menu is built once and nothing is sampled. The models' folder is where the servers' load
    // is read; the links hold the services, the workspace shows the interpreter in the main window.
    TrayIconController(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                       ServiceLinks& links, WorkspaceRoute& workspace, UpdatesState& updates, Sampler sample = {},
                       Scheduler every = {}, std::unique_ptr<TrayIconSlot> item = std::make_unique<TrayIcon>());
    virtual ~TrayIconController();

    std::function<void()> onOpenMain = [] {};
    std::function<void()> onQuickTranslate = [] {};
    std::function<void()> onGrammar = [] {};
    std::function<void()> onSettings = [] {};
    std::function<void()> onInterpreter = [] {};
    std::function<void()> onDictation = [] {};
    // Ends the app.
    std::function<void()> onQuit;

    // Rebuilds the menu from the current settings, texts, services and the latest sample.
    virtual void rebuild();
    // A notification from the icon; nothing without one.
    void announce(const std::string& text);
    // Opens the menu panel beside the icon (a screen rectangle), or closes it when it is open.
    void showPanel(const QRect& icon);

    static constexpr double sampleSeconds = 5;
    // The key caps of a hotkey setting, joined by spaces; empty for none or a value that is not text.
    static std::string keyCaps(const KitContext& ui, const SettingsState& settings, std::string_view key);

    // --- What the tests look at ---
    QMenu& menu() const { return *menu_; }
    const std::optional<UsageSample>& latest() const { return latest_; }
    bool menuOpen() const { return menuOpen_; }
    MenuPanel& panel() { return panel_; }
    TrayIconSlot* item() const { return item_.get(); }
    // One round of sampling, as the timer runs it.
    void refresh();

    // The update item: "upd.available" with the found version and an ellipsis while an update is known, else
    // "upd.menu"; disabled while a check runs.
    struct UpdateItem {
        std::string title;
        bool enabled = true;
        friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
    };
    static UpdateItem updateItem(const KitContext& ui, const UpdatesState& updates);

private:
    QAction* addAction(const std::string& title, std::function<void()> action);
    QAction* addKeyed(const std::string& title, std::string_view hotkey, std::function<void()> action);
    void addUsage();
    void showUpdateItem();
    void watchDictation();
    // A settings save that failed stays in sight until a later one succeeds: the first item of the menu and the
    // icon's tooltip say it, and a new problem is announced once as the tray's notification.
    void showSaveProblem(bool announce);

    const InterfaceState& ui_;
    SettingsState& settings_;
    const ModelsState& models_;
    ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    UpdatesState& updates_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<TrayIconSlot> item_;
    QAction* update_ = nullptr;
    QAction* saveProblem_ = nullptr;
    bool announced_ = false;  // the settings' write problem on show has had its balloon
    Sampler sample_;
    std::optional<UsageSample> latest_;
    bool menuOpen_ = false;
    QTimer timer_;
    MenuPanel panel_;
    std::unique_ptr<DictationWatch> dictationWatch_;
    // The controller's life, for the sampling queue's jobs to check; declared before the queue, which ends first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    SerialQueue sampler_;
};

}  // namespace tolvex
