#pragma once

#include <QRect>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "Dictation/PanelWindow.hpp"
#include "InterpreterKit/TeleprompterSwitch.hpp"

namespace tolvex {

class AppState;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class TeleprompterView;

// The floating teleprompter of the interpreter's lines: builds its panel on first use, puts it on the screen of the
// app's windows above every other window on every desktop, keeps its frame under "Teleprompter" in the defaults
// file after each move and resize, and hands over to the full interpreter view when asked. One for the app's life.
// Main thread only.
class TeleprompterController : public TeleprompterSwitch {
public:
    static constexpr int bottomRaise = 80;
    // The panel's frame in the defaults file.
    static constexpr const char* frameKey = "Teleprompter";

    TeleprompterController(AppState& state, const InterpreterObserved& observed, InterpreterCommands& commands,
                           InterpreterSpeech& speech);
    ~TeleprompterController() override;

    // The interpreter's own window, which stands beside the teleprompter: the shell wires it in
    // (TeleprompterWiring); while a call is unset there is no own window to ask.
    struct OwnWindow {
        // Takes it off the screen.
        std::function<void()> hide;
        // Brings it up.
        std::function<void()> show;
        // Whether the app shows the full interpreter view on the main window's page instead.
        std::function<bool()> opensInMainWindow;
    };

    // Builds the panel when there is none, places it on the app's screen, takes the interpreter's own window off
    // the screen and brings the panel up without activating the app. A panel on show keeps its content.
    void show() override;
    // Whether show puts a panel on the screen.
    bool showsPanel() const override { return true; }
    // Takes the panel off the screen, lets go of its content and forgets it: the next show builds a new one.
    void discardPanel() override;
    // Leaves the teleprompter for the full interpreter view: the main window's interpreter page where the app
    // wired one, else the interpreter's own window with the panel hidden but kept.
    void showFullWindow() override;

    // The panel's content while there is a panel.
    TeleprompterView* view() const;

    // The frame a new panel takes: the kept one raised to the minimum at its origin; without one, 760 × 210
    // centred across `available`, 80 above its bottom; without that either, the content rectangle.
    static QRect initialFrame(const std::optional<QRect>& kept, const std::optional<QRect>& available);

    // Where the frame is kept, replaceable for tests.
    std::filesystem::path defaultsFile;
    PanelWindowCalls windowManager;
    OwnWindow ownWindow;

    // The floating panel while one is up.
    std::unique_ptr<QWidget> panel;

protected:
    AppState& state_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterSpeech& speech_;

private:
    void make();
    void saveFrame() const;
};

}  // namespace tolvex
