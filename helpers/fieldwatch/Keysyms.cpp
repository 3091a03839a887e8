#include "Keysyms.hpp"

#include <X11/keysym.h>

#include <ostream>

namespace tolvex::fieldwatch {

KeyKind keyKindOfKeysym(std::uint32_t keysym) {
    switch (keysym) {
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return KeyKind::tab;
        case XK_Escape:
            return KeyKind::escape;
        case XK_BackSpace:
            return KeyKind::backspace;
        case XK_z:
        case XK_Z:
            return KeyKind::z;
        case XK_x:
        case XK_X:
            return KeyKind::x;
        case XK_v:
        case XK_V:
            return KeyKind::v;
        default:
            return KeyKind::other;
    }
}

std::ostream& operator<<(std::ostream& out, KeyKind keyKind) {
    switch (keyKind) {
        case KeyKind::tab:
            return out << "tab";
        case KeyKind::escape:
            return out << "escape";
        case KeyKind::backspace:
            return out << "backspace";
        case KeyKind::z:
            return out << "z";
        case KeyKind::x:
            return out << "x";
        case KeyKind::v:
            return out << "v";
        case KeyKind::other:
            return out << "other";
    }
    return out << "KeyKind " << int(keyKind);
}

}  // namespace tolvex::fieldwatch
