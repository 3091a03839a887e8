/*
 * Finds the window in front and brings others forward, over the one Xlib connection that the
 * constructor opens. Every public query checks that connection first, so without a display the
 * answers are empty or false. The existence of a window manager picks the route: root window
 * properties and client messages with one, the focus, the window tree and direct requests without.
 * Windows are tied to processes through the _NET_WM_PID property, so a window that lacks it
 * matches no process.
 */
#include "Platform/X11Desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace tolvex::platform {

namespace {

// The values of a window property of 32-bit items (windows, cardinals); empty when absent.
std::vector<unsigned long> property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    std::vector<unsigned long> values;
    // A property stored with another type still gives Success but zero items, so a wrong type
    // reads as absent. At most 1024 items are fetched.
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actualType, &format, &count, &remaining,
                           &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 items as an array of long, also where long has 64 bits; reading
        // them as 32-bit integers would split each one.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    // Outside the branch above because Xlib can allocate the buffer even when there are no items
    // or the format differs.
    if (data) XFree(data);
    return values;
}

// A stored 0 counts as no process, like a missing property.
std::optional<pid_t> windowPid(Display* display, Window window) {
    const auto pid = property(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (pid.empty() || pid.front() == 0) return std::nullopt;
    return static_cast<pid_t>(pid.front());
}

// IsViewable also needs every ancestor to be mapped, so a window inside an unmapped parent does
// not count.
bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Top-level windows: the window manager's client list, or the root's children without one.
std::vector<Window> topLevelWindows(Display* display, bool windowManager) {
    const Window root = DefaultRootWindow(display);
    if (windowManager) {
        const auto clients = property(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
        return {clients.begin(), clients.end()};
    }
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) windows.assign(children, children + count);
    if (children) XFree(children);
    return windows;
}

std::vector<std::string> classOf(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return {};
    std::vector<std::string> names;
    // Xlib allocates the two names separately, so each is copied and then freed on its own.
    for (char* name : {hint.res_name, hint.res_class}) {
        if (name) names.emplace_back(name);
        if (name) XFree(name);
    }
    return names;
}

}  // namespace

X11Desktop::X11Desktop() : display_(XOpenDisplay(nullptr)) {}

X11Desktop::~X11Desktop() {
    if (display_) XCloseDisplay(display_);
}

bool X11Desktop::windowManagerRuns() {
    if (!display_) return false;
    return !property(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

std::optional<pid_t> X11Desktop::frontPid() {
    const auto window = frontWindow();
    if (!window) return std::nullopt;
    return windowPid(display_, *window);
}

std::vector<std::string> X11Desktop::frontClass() {
    const auto window = frontWindow();
    if (!window) return {};
    return classOf(display_, *window);
}

std::vector<std::string> X11Desktop::windowClass(pid_t pid) {
    if (!display_) return {};
    // The first match in list order wins when a process has several mapped windows.
    for (Window window : topLevelWindows(display_, windowManagerRuns())) {
        if (windowPid(display_, window) == pid && isViewable(display_, window)) return classOf(display_, window);
    }
    return {};
}

std::optional<unsigned long> X11Desktop::frontWindow() {
    if (!display_) return std::nullopt;
    const Window root = DefaultRootWindow(display_);
    if (windowManagerRuns()) {
        const auto active = property(display_, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        // The property can exist and hold None while no window is active.
        if (active.empty() || active.front() == None) return std::nullopt;
        return active.front();
    }
    Window window = None;
    int revert = 0;
    XGetInputFocus(display_, &window, &revert);
    // The focus may rest on a window inside the application's top-level window.
    while (window != None && window != PointerRoot && window != root) {
        // Starts at the focused window itself and climbs. If a text field without a process id has
        // the focus, its parent is tried next, and the first window with an id is the answer.
        if (windowPid(display_, window)) return window;
        Window rootReturn = 0;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) break;
        if (children) XFree(children);
        window = parent;
    }
    return std::nullopt;
}

// True means that the request was sent for the first matching window; a window manager may still
// decline it.
bool X11Desktop::activate(pid_t pid) {
    if (!display_) return false;
    const bool windowManager = windowManagerRuns();
    for (Window window : topLevelWindows(display_, windowManager)) {
        if (windowPid(display_, window) != pid || !isViewable(display_, window)) continue;
        const Window root = DefaultRootWindow(display_);
        if (windowManager) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;  // from a pager-like tool: the user asked for it
            event.xclient.data.l[1] = CurrentTime;
            // Goes to the root with these two masks because the window manager listens there; the
            // window itself is only named inside the event.
            XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            XRaiseWindow(display_, window);
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        }
        // Flushes the request and waits until the server has processed it, as nothing else here
        // would push it out of Xlib's buffer.
        XSync(display_, False);
        return true;
    }
    return false;
}

void X11Desktop::raise(unsigned long window) {
    if (!display_ || !windowManagerRuns()) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_RESTACK_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;     // from a pager-like tool: window managers refuse restacking asked otherwise
    event.xclient.data.l[1] = None;  // no sibling: above every window of its layer
    event.xclient.data.l[2] = Above;
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
}

std::optional<Rect> X11Desktop::pointer() {
    if (!display_) return std::nullopt;
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    // False when the pointer is on another screen than the default one.
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX, &windowY, &mask)) {
        return std::nullopt;
    }
    // A point, expressed as a rectangle of zero width and height.
    return Rect{static_cast<double>(x), static_cast<double>(y), 0, 0};
}

}  // namespace tolvex::platform
