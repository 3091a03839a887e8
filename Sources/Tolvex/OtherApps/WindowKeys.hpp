#pragma once

#include <string>
#include <string_view>
#include <vector>

// The keys a window binds to the clipboard, told apart by its WM_CLASS names. Most applications paste with Ctrl+V
// and copy with Ctrl+C. In a terminal Ctrl+C interrupts the running program: the newer ones copy and paste with
// Ctrl+Shift+C and V, while xterm and rxvt bind neither and paste the PRIMARY selection with Shift+Insert, a
// selection being copied as soon as it is made.
namespace tolvex {

struct WindowKeys {
    enum class Paste { controlV, controlShiftV, shiftInsert };
    enum class Copy { controlC, controlShiftC, bySelecting };

    Paste paste = Paste::controlV;
    Copy copy = Copy::controlC;

    // The keys of a window with these WM_CLASS names (instance, class; any case).
    static WindowKeys of(const std::vector<std::string>& classNames);

    // A terminal: it binds a paste key of its own and takes what it receives as typed keys, where a line break
    // runs the line typed so far.
    bool terminal() const { return paste != Paste::controlV; }
    // Ctrl+A selects the field's whole text: not in a terminal.
    bool selectsAll() const { return !terminal(); }
    // The paste key takes the PRIMARY selection, not the clipboard.
    bool pastesSelection() const { return paste == Paste::shiftInsert; }
    // The paste key as the user types it ("Ctrl+V").
    std::string_view pasteKeyName() const;

    friend bool operator==(const WindowKeys&, const WindowKeys&) = default;
};

}  // namespace tolvex
