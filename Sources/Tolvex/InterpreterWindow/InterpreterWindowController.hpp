#pragma once

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <optional>

#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterWindow/InterpreterWindowRules.hpp"
#include "State/SettingsTab.hpp"

class QWidget;

namespace tolvex {

class AppState;
class AppWindow;
class InterpreterCommands;
class InterpreterLiveSession;
class InterpreterObserved;
class InterpreterSpeech;
class InterpreterWindowView;

// The interpreter's own window: built on demand, on top and on every desktop unless the user said otherwise, never
// smaller than its minimum; closing it ends the run and lets the window go, so the next show builds a new one at
// the frame saved under "InterpreterWindow". With an opener set, showing the interpreter runs the opener instead.
// One per process; main thread only.
class InterpreterWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr double headerHeight = 40;
    static constexpr double windowButtonsCenter = 20;

    InterpreterWindowController(AppState& state, const InterpreterObserved& observed, InterpreterCommands& commands,
                                InterpreterSpeech& speech, const InterpreterLiveSession& live);
    ~InterpreterWindowController() override;

    // Set by the shell.
    std::optional<std::function<void()>> openInMainWindow;
    std::function<void(SettingsTab tab)> openSettings = [](SettingsTab) {};
    std::function<void()> openModels = [] {};
    // Where the window's frame is kept between windows.
    std::filesystem::path defaultsFile;

    // The window while it exists.
    virtual QWidget* window() const;
    InterpreterWindowView* view() const;
    // Builds the window when there is none, then brings it to the front.
    virtual void open();
    // Shows the interpreter and starts it when nothing runs.
    virtual void show();
    // As show, but a window in front closes.
    virtual void toggle();

    // Keeps the window above the others and on every desktop, or not; a mapped window changes without hiding.
    static void applyOnTop(QWidget* window, bool onTop);

private:
    void run(InterpreterWindowRules::Step step);
    InterpreterWindowRules::WindowState windowState() const;
    void windowWillClose(AppWindow* window);
    void saveFrame() const;

    AppState& state_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterSpeech& speech_;
    const InterpreterLiveSession& live_;
    QPointer<AppWindow> window_;
};

}  // namespace tolvex
