#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstring>
#include <map>

#include "Desktop/Hotkey.hpp"
#include "support/DesktopFixture.hpp"

namespace tolvex::test {
namespace {

// The X keysym that the US layout puts on the key of each written key name.
std::string keysymName(const std::string& name) {
    static const std::map<std::string, std::string> named = {
        {"=", "equal"},        {"-", "minus"},
        {"]", "bracketright"}, {"[", "bracketleft"},
        {"'", "apostrophe"},   {";", "semicolon"},
        {"\\", "backslash"},   {",", "comma"},
        {"/", "slash"},        {".", "period"},
        {"`", "grave"},        {"Enter", "KP_Enter"},
        {"Space", "space"},    {"Backspace", "BackSpace"},
        {"PageUp", "Prior"},   {"PageDown", "Next"},
    };
    if (const auto found = named.find(name); found != named.end()) return found->second;
    if (name.starts_with("num")) return "KP_" + name.substr(3);
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return std::string(1, static_cast<char>(name[0] + 32));
    return name;  // digits, F1 to F12, Return, Tab, Escape, Delete, Home, End and the arrows
}

// The X keyboard extension's name of the key at a key code, such as "AC01" or "FK13".
std::string xkbKeyName(Display* display, unsigned keycode) {
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!keyboard || XkbGetNames(display, XkbKeyNamesMask, keyboard) != Success) return {};
    const char* name = keyboard->names->keys[keycode].name;
    std::string found(name, strnlen(name, XkbKeyNameLength));
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

// Each key of the table sits at its place on the keyboard of a real X server with the US layout.
TEST(HotkeyOnX11, KeyCodesNameTheKeysOfTheUsLayout) {
    DesktopFixture desktop;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int checked = 0;
    for (std::uint32_t code = 0; code < 256; ++code) {
        const auto name = Hotkey::keyName(code);
        if (!name) continue;
        SCOPED_TRACE(*name);
        const unsigned keycode = Hotkey{code, 0}.x11()->keycode;
        // The default layout gives F13 to F20 other symbols: they are found by the key's own name.
        if (name->starts_with("F") && name->size() > 2 && std::stoi(name->substr(1)) >= 13) {
            EXPECT_EQ(xkbKeyName(display, keycode), "FK" + name->substr(1));
        } else {
            const KeySym keysym = XStringToKeysym(keysymName(*name).c_str());
            ASSERT_NE(keysym, static_cast<KeySym>(NoSymbol));
            EXPECT_EQ(XKeysymToKeycode(display, keysym), keycode);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 92);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace tolvex::test
