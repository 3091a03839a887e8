/*
 * Maps the choice of view to its stored name, title key and icon, and carries the choice out.
 * show() saves first, then either brings up the teleprompter and hides the main window, or
 * discards the panel and opens the interpreter page.
 */
#include "InterpreterKit/InterpreterViews.hpp"

#include <QApplication>
#include <QWidget>

#include "InterpreterKit/TeleprompterSwitch.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex::InterpreterViews {

// These strings are both the stored setting and the end of the title key, so current() and the
// translations must change with them.
std::string rawValue(Kind kind) { return kind == Kind::window ? "window" : "teleprompter"; }

std::string titleKey(Kind kind) { return "ws.view." + rawValue(kind); }

std::string menuIcon(Kind kind) { return kind == Kind::window ? "macwindow" : "pip"; }

Kind current(const SettingsState& settings) {
    // An unset or unknown value falls through to the window.
    const std::string stored = settings.store().text(SettingsKeys::interpreterView);
    return stored == "subtitles" || stored == "teleprompter" ? Kind::teleprompter : Kind::window;
}

void show(Kind kind, SettingsState& settings, ServiceLinks& links, WorkspaceRoute& workspace) {
    settings.save({{"interpreterView", rawValue(kind)}});
    // The choice is kept either way; without a teleprompter that can take over, the main window goes on showing
    // the interpreter rather than leaving nothing on the screen.
    if (kind == Kind::teleprompter && links.teleprompter && links.teleprompter->showsPanel()) {
        links.teleprompter->show();
        hideMainWindow();
        return;
    }
    // Also reached for the teleprompter choice when its panel cannot show.
    if (links.teleprompter) links.teleprompter->discardPanel();
    workspace.go(WorkspacePage::interpreter);
    links.mainWindowOpener();
}

void hideMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The main window is found by its object name, so renaming that object would leave it on
        // the screen.
        if (window->objectName() != "MainWindow" || !window->isVisible()) continue;
        window->hide();
        TaskbarEntry::updateTaskbar(window);
    }
}

}  // namespace tolvex::InterpreterViews
