#pragma once

#include <QPointer>
#include <QRect>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "MainWindow/MainView.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "PageKit/AppWindow.hpp"
#include "State/SettingsTab.hpp"

class QMenuBar;
class QWidget;

namespace tolvex {

class AppState;

namespace MainWindowFrames {

inline constexpr QSize preferred{1200, 780};

// A frame moved and, when larger, shrunk so that all of it lies in `available`.
QRect fitted(QRect frame, const QRect& available);
// The frame grown by `extra` to the right, never past the width of `visible` and never shrinking; when it would pass
// the right edge it moves left, but not past the left edge. The top edge and the height stay.
QRect widened(const QRect& frame, const QRect& visible, double extra);

}  // namespace MainWindowFrames

// What builds the main window's pages over the app state's roles.
namespace MainWindowPages {

// The main view's task pages and its settings page.
MainView::PageBuilders ofView(AppState& state);
// The settings page's sections and subpages.
SettingsPage::SectionBuilder ofSettings(AppState& state);

}  // namespace MainWindowPages

// The main window: built on first demand, brought to the front on every later one, and forgotten when it closes;
// the next one comes back at the frame kept under "MainWindow" in the defaults file. The route outlives it.
class MainWindowController {
public:
    explicit MainWindowController(AppState& state);
    virtual ~MainWindowController();

    virtual QWidget* window() const;
    // The content of the window while it exists.
    HeaderHostingView* host() const { return host_; }

    std::string initialText;
    std::optional<std::string> targetOverride;
    std::string initialGrammar;
    // Set by the shell: shows the settings window at a tab.
    std::function<void(SettingsTab tab)> onSettings = [](SettingsTab) {};
    // Set by the shell: asks the desktop to let the app read and paste into other applications.
    std::function<void()> requestTrust = [] {};
    // Set by the shell: fills the window's menu bar with the app's menus.
    std::function<void(QMenuBar* bar)> attachMenu = [](QMenuBar*) {};
    std::filesystem::path defaultsFile;

    // Creates the window once and brings it to the front.
    virtual void show();

protected:
    AppState& state_;

private:
    void build();
    void saveFrame() const;
    void windowWillClose(AppWindow* window);

    QPointer<AppWindow> window_;
    QPointer<HeaderHostingView> host_;
};

}  // namespace tolvex
