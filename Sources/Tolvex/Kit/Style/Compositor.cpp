/*
 * Decides whether translucent windows will show the desktop, by asking the X server who owns the
 * compositing manager's selection. Each check waits for two replies from the server, and a failed
 * reply counts as no manager.
 */
#include "Kit/Style/Compositor.hpp"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tolvex::kit {

bool compositorPresent(xcb_connection_t* connection, int screen) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    // xcb hands out replies allocated with malloc, so they are released with free, not delete.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr),
        &std::free);
    if (!atom) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

bool glassAvailable() {
    if (QGuiApplication::platformName() != "xcb") return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return false;
    // The screen the display name asks for (":0.1" is screen 1), as Qt connects to it.
    char* host = nullptr;
    int display = 0, screen = 0;
    // A result of 0 means the display name could not be parsed; screen 0 is then assumed.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    std::free(host);
    return compositorPresent(x11->connection(), screen);
}

}  // namespace tolvex::kit
