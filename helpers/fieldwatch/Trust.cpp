#include "Trust.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "AccessibilityBus.hpp"

namespace tolvex::fieldwatch {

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

bool Trust::accessibility() {
    return AccessibilityBus::reachable() && AccessibilityBus::enabled().value_or(false) && xinput2Present();
}

}  // namespace tolvex::fieldwatch
