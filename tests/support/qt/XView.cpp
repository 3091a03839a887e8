#include "support/qt/XView.hpp"

#include <algorithm>
#include <string>

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tolvex::test {

XView::XView() : x_(XOpenDisplay(nullptr)) {}

XView::~XView() {
    if (selectionOwner_) XDestroyWindow(x_, selectionOwner_);
    XCloseDisplay(x_);
}

unsigned long XView::root() const { return DefaultRootWindow(x_); }

unsigned long XView::inputFocus() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_, &focus, &revert);
    return focus;
}

std::vector<unsigned long> XView::items(unsigned long window, const char* name, unsigned long type) const {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, name, False), 0, 1024, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands 32-bit items over as longs, sign-extended.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) items.push_back(values[i] & 0xFFFFFFFFul);
    }
    if (data) XFree(data);
    return items;
}

std::vector<std::string> XView::states(unsigned long window) const {
    std::vector<std::string> names;
    for (unsigned long atom : items(window, "_NET_WM_STATE", XA_ATOM)) {
        char* name = XGetAtomName(x_, atom);
        names.emplace_back(name);
        XFree(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QPoint XView::origin(unsigned long window) const {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(x_, window, root(), 0, 0, &x, &y, &child);
    return {x, y};
}

int XView::depth(unsigned long window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x_, window, &attributes) ? attributes.depth : 0;
}

int XView::stackingIndex(unsigned long window) const {
    const auto stacking = items(root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto found = std::find(stacking.begin(), stacking.end(), window);
    return found == stacking.end() ? -1 : int(found - stacking.begin());
}

void XView::type(unsigned long keysym) const {
    const KeyCode code = XKeysymToKeycode(x_, keysym);
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    XSync(x_, False);
}

void XView::click(QPoint at, unsigned button) const {
    XTestFakeMotionEvent(x_, 0, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(x_, button, True, CurrentTime);
    XTestFakeButtonEvent(x_, button, False, CurrentTime);
    XSync(x_, False);
}

void XView::askToClose(unsigned long window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, window, False, NoEventMask, &event);
    XSync(x_, False);
}

void XView::moveTo(QPoint at) const {
    XTestFakeMotionEvent(x_, 0, at.x(), at.y(), CurrentTime);
    XSync(x_, False);
}

void XView::press(QPoint at) const {
    XTestFakeMotionEvent(x_, 0, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XSync(x_, False);
}

void XView::release() const {
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
}

void XView::holdCompositorSelection(bool hold) {
    if (!selectionOwner_)
        selectionOwner_ = XCreateWindow(x_, root(), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x_));
    XSetSelectionOwner(x_, XInternAtom(x_, name.c_str(), False), hold ? selectionOwner_ : None, CurrentTime);
    XSync(x_, False);
}

void XView::switchDesktop(long desktop) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = root();
    event.xclient.message_type = XInternAtom(x_, "_NET_CURRENT_DESKTOP", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = desktop;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x_, False);
}

long XView::currentDesktop() const {
    const auto value = items(root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    return value.empty() ? -1 : long(value.front());
}

}  // namespace tolvex::test
