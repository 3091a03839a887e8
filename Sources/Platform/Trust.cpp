#include "Platform/Trust.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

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

bool Trust::xtestPresent() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    const bool present = XTestQueryExtension(display, &event, &error, &major, &minor);
    XCloseDisplay(display);
    return present;
}

bool Trust::accessibilityBusOn() {
    return AccessibilityBus::reachable() && AccessibilityBus::enabled().value_or(false);
}

bool Trust::accessibility() { return accessibilityBusOn() && xinput2Present(); }

}  // namespace tolvex::platform
