#pragma once

#include <X11/Xlib.h>

namespace tolvex::test {

// Whether some key of the display's keyboard mapping makes the keysym.
inline bool keyboardMakes(unsigned long keysym) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const bool found = XKeysymToKeycode(display, keysym) != 0;
    XCloseDisplay(display);
    return found;
}

}  // namespace tolvex::test
