#pragma once

#include <mutex>
#include <vector>

typedef struct _XDisplay Display;

// The core keyboard of the X11 desktop, on a connection of its own: typing keys through XTest and asking which
// keys are held. Keys are named by keysym and found in the user's layout, so Control with the key that gives "c"
// is a copy whatever the layout puts where. Safe from any thread.
namespace tolvex::platform {

class X11Keyboard {
public:
    X11Keyboard();
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    bool connected() const { return display_ != nullptr; }

    // Presses the modifier keys, then the key, and lets go of them in reverse order. False when a key is not in
    // the layout (nothing is typed then) or XTest is missing.
    bool tap(unsigned long keysym, const std::vector<unsigned long>& modifiers);

    // Whether a key that gives one of these keysyms is down.
    bool anyHeld(const std::vector<unsigned long>& keysyms);
    // Whether any key is down.
    bool anyKeyHeld();

private:
    std::mutex mutex_;
    Display* display_;
};

}  // namespace tolvex::platform
