#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "State/SettingsDraft.hpp"
#include "State/SettingsTab.hpp"

class QWidget;

namespace tolvex {

class AAlert;
class AppState;
class AppWindow;
class SettingsRoute;

// The separate settings window: edits a draft of the settings, written only by Save, and asks before a close drops
// unsaved edits. While `openInMain` is set no window is built: every request to show it goes there. Main thread
// only.
class SettingsWindowController : public QObject {
    Q_OBJECT

public:
    explicit SettingsWindowController(AppState& state);
    ~SettingsWindowController() override;

    virtual QWidget* window() const;
    virtual SettingsDraft* draft();
    SettingsRoute& route() const { return *route_; }

    // Set by the shell: told the keys of each save; opens a tab and panel in the main window instead.
    std::function<void(const std::set<std::string>& keys)> onSaved = [](const std::set<std::string>&) {};
    std::optional<std::function<void(std::optional<SettingsTab> tab, std::optional<std::string> panel)>> openInMain;
    // Asks the desktop to switch accessibility on (the permissions tab's button).
    std::function<void()> requestTrust = [] {};
    // Told once the window has closed.
    std::function<void()> onClosed = [] {};
    // Puts the unsaved-edits question: by default the alert shown over the window. `answer` gets 1000 (Save), 1001
    // (Don't save) or anything else (Cancel).
    std::function<void(std::shared_ptr<AAlert> alert, QWidget* window, std::function<void(int answer)> answer)>
        askAboutEdits;

    // Asks about unsaved edits; `then` gets true after a save or discard (or without edits), false after cancel.
    virtual void requestClose(std::function<void(bool)> then);
    // Shows the window at a tab (none: the provider tab), optionally with the local models (the panel "local") or a
    // panel, which wins over the local models. A window with edits keeps them and is only routed (when asked to go
    // somewhere) and raised; one without is closed and opened afresh. While `openInMain` is set the request goes
    // to it instead.
    virtual void show(std::optional<SettingsTab> tab, bool localModels, const std::optional<std::string>& panel);

    // The user asks to close the window: false while it has edits, and the question decides.
    bool windowShouldClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppState& state_;

private:
    bool edited() const;
    void build(std::optional<SettingsTab> tab, std::optional<std::string> panel);
    void place();
    void raise();
    void closeWindow();
    void windowWillClose(AppWindow* window);
    void answered(int answer, const std::function<void(bool)>& then);
    std::shared_ptr<AAlert> question() const;

    std::unique_ptr<SettingsRoute> route_;
    std::unique_ptr<SettingsDraft> draft_;
    QPointer<AppWindow> window_;
    bool closing_ = false;  // our own close, past the question
};

}  // namespace tolvex
