#pragma once

namespace tolvex {

// What the interpreter's views ask of the floating teleprompter, which is built over them: whether it can take the
// screen, and the hand-overs either way. Main thread only.
class TeleprompterSwitch {
public:
    virtual ~TeleprompterSwitch() = default;

    // Puts the teleprompter's panel up in place of the interpreter's own window.
    virtual void show() = 0;
    // Whether show puts a panel on the screen.
    virtual bool showsPanel() const = 0;
    // Takes the panel off the screen and forgets it.
    virtual void discardPanel() = 0;
    // Leaves the teleprompter for the full interpreter view.
    virtual void showFullWindow() = 0;
};

}  // namespace tolvex
