/*
 * Types key combinations and reads which keys are down, over one Xlib connection. Each operation
 * holds the mutex from start to end, so the events of two taps cannot interleave. Without a
 * display they all return false.
 */
#include "Platform/X11Keyboard.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tolvex::platform {

X11Keyboard::X11Keyboard() : display_(XOpenDisplay(nullptr)) {}

X11Keyboard::~X11Keyboard() {
    if (display_) XCloseDisplay(display_);
}

bool X11Keyboard::tap(unsigned long keysym, const std::vector<unsigned long>& modifiers) {
    const std::lock_guard lock(mutex_);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
    std::vector<KeyCode> codes;
    for (const unsigned long modifier : modifiers) codes.push_back(XKeysymToKeycode(display_, modifier));
    codes.push_back(XKeysymToKeycode(display_, keysym));
    // Every code is looked up before the first press, so a missing key cannot leave modifiers held
    // down.
    for (const KeyCode code : codes) {
        if (code == 0) return false;
    }
    for (const KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
    XSync(display_, False);
    return true;
}

bool X11Keyboard::anyHeld(const std::vector<unsigned long>& keysyms) {
    const std::lock_guard lock(mutex_);
    if (!display_) return false;
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    for (const unsigned long keysym : keysyms) {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        // The key map has one bit per key code: code 38 is bit 6 of byte 4. Code 0 means that the
        // layout lacks the keysym.
        if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) return true;
    }
    return false;
}

bool X11Keyboard::anyKeyHeld() {
    const std::lock_guard lock(mutex_);
    if (!display_) return false;
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    for (const char byte : keys) {
        if (byte != 0) return true;
    }
    return false;
}

}  // namespace tolvex::platform
