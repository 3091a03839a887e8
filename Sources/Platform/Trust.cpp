#include "Platform/Trust.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "Platform/AccessibilityBus.hpp"

namespace tolvex::platform {

bool Trust::xinput2Present() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    const bool present = XQueryExtension(display, "XInputExtension", &opcode, &event, &error) &&
                         XIQueryVersion(display, &major, &minor) == Success && (major > 2 || minor >= 2);
    XCloseDisplay(display);
    return present;
}

// An X server's extensions are fixed when it starts, so the display that had XTest once has it still: every paste
// asks, and opening a connection to ask costs milliseconds.
bool Trust::xtestPresent() {
    static std::mutex lock;
    static std::set<std::string> seenOn;
    const char* named = std::getenv("DISPLAY");
    const std::string displayName = named ? named : "";
    {
        const std::lock_guard held(lock);
        if (seenOn.contains(displayName)) return true;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    const bool present = XTestQueryExtension(display, &event, &error, &major, &minor);
    XCloseDisplay(display);
    if (present) {
        const std::lock_guard held(lock);
        seenOn.insert(displayName);
    }
    return present;
}

bool Trust::accessibilityBusOn() {
    return AccessibilityBus::reachable() && AccessibilityBus::enabled().value_or(false);
}

bool Trust::accessibility() { return accessibilityBusOn() && xinput2Present(); }

}  // namespace tolvex::platform
