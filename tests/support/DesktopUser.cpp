/*
 * Plays keyboard and mouse input into an X display through XTest, from a master keyboard and
 * pointer that the constructor adds to the server. Every action ends in XSync, so the server has
 * processed its events by the time the call returns. Windows get keys by pointer position: focus()
 * moves the pointer, and tap() and type() build on key().
 */
#include "support/DesktopUser.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <stdexcept>

namespace tolvex::test {

DesktopUser::DesktopUser(const std::string& name) : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the display");
    int major = 2;
    int minor = 2;
    XIQueryVersion(display_, &major, &minor);
    // The server names the new pair after this name, "<name> pointer" and "<name> keyboard". The
    // request returns no device id, so the constructor looks for the pointer by that name
    // afterwards. The two True values let the pair send core events and enable it.
    XIAddMasterInfo add{XIAddMaster, const_cast<char*>(name.c_str()), True, True};
    XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(display_, False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllMasterDevices, &count);
    int pointer = -1;
    for (int i = 0; i < count; ++i) {
        if (devices[i].name == name + " pointer") pointer = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
    if (pointer < 0) throw std::runtime_error("cannot add the user's keyboard and pointer");
    // XTest requests of this connection now go through the user's own devices.
    XISetClientPointer(display_, None, pointer);
    XSync(display_, False);
}

DesktopUser::~DesktopUser() { XCloseDisplay(display_); }

// XGetGeometry gives a position relative to the parent window, so x and y are overwritten with the
// window's origin in root coordinates. A 400x300 window at (100, 50) puts the pointer at (300,
// 200).
void DesktopUser::focus(unsigned long window) {
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
    // CurrentTime is 0 and stands here for the delay argument of XTest, so events go out without
    // waiting.
    XTestFakeMotionEvent(display_, 0, x + static_cast<int>(width / 2), y + static_cast<int>(height / 2), CurrentTime);
    XSync(display_, False);
}

void DesktopUser::key(unsigned long keysym, bool down) {
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    // Keycode 0 is Xlib's answer for a keysym that the keyboard layout has on no key.
    if (keycode == 0) throw std::runtime_error("no key for a keysym");
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void DesktopUser::tap(unsigned long keysym, const std::vector<unsigned long>& modifiers) {
    for (unsigned long modifier : modifiers) key(modifier, true);
    key(keysym, true);
    key(keysym, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) key(*it, false);
}

// Latin-1 keysyms equal their character codes, so a lowercase letter or digit is its own keysym.
// 'A' becomes a tap of 'a' with Shift_L held.
void DesktopUser::type(std::string_view text) {
    for (char c : text) {
        const bool capital = std::isupper(static_cast<unsigned char>(c));
        const unsigned long keysym =
            c == ' ' ? XK_space : static_cast<unsigned long>(std::tolower(static_cast<unsigned char>(c)));
        tap(keysym, capital ? std::vector<unsigned long>{XK_Shift_L} : std::vector<unsigned long>{});
    }
}

// The spot lies inside the default 1280x800 screen, near its lower right corner.
void DesktopUser::click() { click(1200, 750); }

void DesktopUser::clickIn(unsigned long window) {
    focus(window);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void DesktopUser::click(int x, int y) {
    XTestFakeMotionEvent(display_, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

}  // namespace tolvex::test
