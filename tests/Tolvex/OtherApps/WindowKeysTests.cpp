/*
 * Checks which paste and copy keys a window is given from its WM_CLASS names alone, so it needs no
 * desktop. Each row of one table goes through WindowKeys::of, and the enums, the printed key name
 * and the two yes-or-no answers of the result are compared with the row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OtherApps/WindowKeys.hpp"

namespace tolvex::test {
namespace {

using Paste = WindowKeys::Paste;
using Copy = WindowKeys::Copy;

TEST(WindowKeys, EachWindowGetsTheKeysItBinds) {
    struct Case {
        std::vector<std::string> classNames;  // WM_CLASS instance and class, as the window sets them
        Paste paste;
        Copy copy;
        const char* pasteKey;
    };
    // One matching name is enough: rxvt with the class XTerm still gets Shift+Insert. A name that
    // merely begins like a terminal's does not count, so xtermish gets Ctrl+V, as does a window
    // without any class.
    for (const auto& test : std::vector<Case>{
             {{"xterm", "XTerm"}, Paste::shiftInsert, Copy::bySelecting, "Shift+Insert"},
             {{"uxterm", "UXTerm"}, Paste::shiftInsert, Copy::bySelecting, "Shift+Insert"},
             {{"rxvt", "XTerm"}, Paste::shiftInsert, Copy::bySelecting, "Shift+Insert"},
             {{"urxvt", "URxvt"}, Paste::shiftInsert, Copy::bySelecting, "Shift+Insert"},
             {{"gnome-terminal-server", "Gnome-terminal"}, Paste::controlShiftV, Copy::controlShiftC, "Ctrl+Shift+V"},
             {{"konsole", "konsole"}, Paste::controlShiftV, Copy::controlShiftC, "Ctrl+Shift+V"},
             {{"xfce4-terminal", "Xfce4-terminal"}, Paste::controlShiftV, Copy::controlShiftC, "Ctrl+Shift+V"},
             {{"kitty", "kitty"}, Paste::controlShiftV, Copy::controlShiftC, "Ctrl+Shift+V"},
             {{"Alacritty", "Alacritty"}, Paste::controlShiftV, Copy::controlShiftC, "Ctrl+Shift+V"},
             {{"tilix", "Tilix"}, Paste::controlShiftV, Copy::controlShiftC, "Ctrl+Shift+V"},
             {{"terminator", "Terminator"}, Paste::controlShiftV, Copy::controlShiftC, "Ctrl+Shift+V"},
             {{"mousepad", "Mousepad"}, Paste::controlV, Copy::controlC, "Ctrl+V"},
             {{"zenity", "Zenity"}, Paste::controlV, Copy::controlC, "Ctrl+V"},
             {{"xtermish", "Editor"}, Paste::controlV, Copy::controlC, "Ctrl+V"},
             {{}, Paste::controlV, Copy::controlC, "Ctrl+V"}}) {
        // front() on an empty vector is undefined, so the row without names needs a label of its
        // own.
        SCOPED_TRACE(test.classNames.empty() ? "no class" : test.classNames.front());
        const WindowKeys keys = WindowKeys::of(test.classNames);
        EXPECT_EQ(keys.paste, test.paste);
        EXPECT_EQ(keys.copy, test.copy);
        EXPECT_EQ(keys.pasteKeyName(), test.pasteKey);
        // Both answers follow from the paste key: xterm gives true and false here, kitty false
        // twice, mousepad false and true.
        EXPECT_EQ(keys.pastesSelection(), test.paste == Paste::shiftInsert);
        EXPECT_EQ(keys.selectsAll(), test.paste == Paste::controlV) << "a terminal has no select-all key";
    }
}

}  // namespace
}  // namespace tolvex::test
