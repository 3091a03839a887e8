#pragma once

#include <iosfwd>

#include "Keysyms.hpp"

// What a key-down means for the inline assistant, once it is neither fieldwatch's own nor held back.
namespace tolvex::fieldwatch {

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool option = false;   // Alt
    bool command = false;  // Super
    bool none() const { return !shift && !control && !option && !command; }
};

struct KeySituation {
    bool ghostVisible = false;
    bool cardVisible = false;
    bool targetInFront = false;
};

enum class KeyAction {
    acceptTab,  // swallow the Tab, hold the next keys, report "tab"
    dismiss,    // swallow the Escape, report "dismiss"
    keystroke,  // report a keystroke
    hideGhost,  // a command shortcut while a ghost is shown: report "mouse"
    none,
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, KeyAction keyAction);

KeyAction decideKey(KeyKind kind, Modifiers modifiers, KeySituation situation);

}  // namespace tolvex::fieldwatch
