/*
 * Sends keys and clicks to an X display through XTest over a connection of its own, and fetches
 * selections by the X selection protocol. Input calls end in XSync, so the server has processed
 * them on return; clipboardText() has to poll instead, since another client provides the answer.
 */
#include "support/DisplayClient.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "support/ProcessWatch.hpp"

namespace tolvex::test {

DisplayClient::DisplayClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) throw std::runtime_error("cannot connect to the display " + display);
}

DisplayClient::~DisplayClient() { XCloseDisplay(display_); }

void DisplayClient::pressKeys(const std::vector<unsigned long>& keysyms) const {
    for (const KeySym key : keysyms) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
    for (auto key = keysyms.rbegin(); key != keysyms.rend(); ++key)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, 0);
    XSync(display_, False);
}

void DisplayClient::click(int x, int y) const {
    // Screen -1 means the screen the pointer is on already.
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XSync(display_, False);
}

void DisplayClient::clickMiddleOf(const platform::Rect& frame) const {
    click(int(std::lround(frame.x + frame.width / 2)), int(std::lround(frame.y + frame.height / 2)));
}

std::optional<std::string> DisplayClient::clipboardText(const char* selection) const {
    // The window is never mapped; it only receives the owner's answer and holds the property with
    // the text.
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display_, "TOLVEX_TEST_CLIPBOARD", False);
    XConvertSelection(display_, XInternAtom(display_, selection, False), XInternAtom(display_, "UTF8_STRING", False),
                      property, window, CurrentTime);
    XFlush(display_);
    XEvent event{};
    const bool answered = waitFor([&] { return XCheckTypedWindowEvent(display_, window, SelectionNotify, &event); },
                                  std::chrono::seconds(5));
    std::optional<std::string> text;
    // A property of None is the answer when the selection has no owner or the owner cannot convert
    // to UTF8_STRING.
    if (answered && event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1 << 20 reads up to 4 MiB. Xlib allocates data even
        // for a property of zero length, so an empty clipboard gives an empty string and not none.
        if (XGetWindowProperty(display_, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            text = std::string(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
    }
    XDestroyWindow(display_, window);
    return text;
}

}  // namespace tolvex::test
