/*
 * Sets and reads the window-manager state of Qt windows straight through xcb. Before a window is
 * mapped, the wishes are written as properties on the window itself; once it is mapped, they go to
 * the root window as client messages through askManager(). The public functions fetch the
 * connection themselves and have an answer ready for when there is none. Those that change
 * something flush at the end, because xcb only queues requests.
 */
#include "Dictation/X11PanelWindow.hpp"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tolvex::X11PanelWindow {

namespace {

// The _NET_WM_DESKTOP value that stands for every desktop instead of a desktop number.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

// xcb allocates replies with malloc and leaves freeing them to the caller; this does so on each
// return path.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* connection() {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* x, std::string_view name) {
    // The 0 makes the server create an atom it does not know yet. Each call waits for a round trip
    // to the server.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, name.size(), name.data()), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The first CARDINAL of a property; none when it is not set.
std::optional<std::uint32_t> cardinal(xcb_connection_t* x, xcb_window_t window, std::string_view name) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, atom(x, name), XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // An unset property still brings a reply, with format 0, so a null check alone is not enough.
    // The length counts bytes: 4 for one 32-bit value.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

xcb_window_t root(xcb_connection_t* x) { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }

// stayOnAllDesktops() sends these by index, two to a message, so another entry here needs another
// message there.
constexpr const char* panelStates[] = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                       "_NET_WM_STATE_SKIP_PAGER"};

// A request to the window manager about a mapped window, as a normal application sends it.
void askManager(xcb_connection_t* x, xcb_window_t window, xcb_atom_t type, std::uint32_t a, std::uint32_t b,
                std::uint32_t c) {
    constexpr std::uint32_t fromApplication = 1;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = a;
    event.data.data32[1] = b;
    event.data.data32[2] = c;
    event.data.data32[3] = fromApplication;
    // Goes to the root window, where the window manager listens under these two masks;
    // event.window names the window that is meant.
    xcb_send_event(x, 0, root(x), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

}  // namespace

void joinAllDesktops(QWidget* window) {
    xcb_connection_t* x = connection();
    if (!x) return;
    // winId() creates the native window if there is none yet, so the properties can be set before
    // the first show.
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::vector<xcb_atom_t> states;
    for (const char* name : panelStates) states.push_back(atom(x, name));
    // Replaces the whole state list, so any state set earlier and not named in panelStates is
    // lost.
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, atom(x, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, atom(x, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(x);
}

void stayOnAllDesktops(QWidget* window) {
    xcb_connection_t* x = connection();
    if (!x) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    constexpr std::uint32_t add = 1;
    const xcb_atom_t state = atom(x, "_NET_WM_STATE");
    // One _NET_WM_STATE message carries at most two states, so the four need two messages.
    askManager(x, id, state, add, atom(x, panelStates[0]), atom(x, panelStates[1]));
    askManager(x, id, state, add, atom(x, panelStates[2]), atom(x, panelStates[3]));
    askManager(x, id, atom(x, "_NET_WM_DESKTOP"), allDesktops, 0, 0);
    xcb_flush(x);
}

void showOnAllDesktops(QWidget* window, bool all) {
    xcb_connection_t* x = connection();
    if (!x) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t desktop = atom(x, "_NET_WM_DESKTOP");
    // With `all` false and the current desktop 2, a mapped window is sent to 2, or to 0 when the
    // root window does not tell the current desktop. An unmapped one just loses the property,
    // which leaves the choice to the manager.
    if (viewable(window))
        askManager(x, id, desktop, all ? allDesktops : cardinal(x, root(x), "_NET_CURRENT_DESKTOP").value_or(0), 0, 0);
    else if (all)
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    else
        xcb_delete_property(x, id, desktop);
    xcb_flush(x);
}

bool viewable(QWidget* window) {
    xcb_connection_t* x = connection();
    if (!x) return window->isVisible();
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, static_cast<xcb_window_t>(window->winId())),
                                        nullptr),
        &std::free);
    // No reply, as for a window that no longer exists, counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool onActiveDesktop(QWidget* window) {
    xcb_connection_t* x = connection();
    if (!x) return true;
    const auto desktop = cardinal(x, static_cast<xcb_window_t>(window->winId()), "_NET_WM_DESKTOP");
    const auto current = cardinal(x, root(x), "_NET_CURRENT_DESKTOP");
    // A missing property on either side counts as active. Desktop 1 with 2 current gives false;
    // 0xFFFFFFFF gives true whatever is current.
    return !desktop || !current || *desktop == allDesktops || *desktop == *current;
}

void keepClickThrough(QWidget* window, const QByteArray& eventType, void* message) {
    if (eventType != "xcb_generic_event_t") return;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Map notices for other windows are ignored.
    if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window != id) return;
    xcb_connection_t* x = connection();
    if (!x) return;
    // Zero rectangles with SO_SET leave the input region empty; what the window shows is not
    // affected.
    xcb_shape_rectangles(x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0, nullptr);
    xcb_flush(x);
}

// The order must follow the fields of PanelWindowCalls. Fields with the same signature could be
// swapped without an error from the compiler.
PanelWindowCalls calls() { return {joinAllDesktops, stayOnAllDesktops, viewable, onActiveDesktop}; }

}  // namespace tolvex::X11PanelWindow
