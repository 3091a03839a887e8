#include "KeyDecision.hpp"

#include <ostream>

namespace tolvex::fieldwatch {

KeyAction decideKey(KeyKind kind, Modifiers modifiers, KeySituation situation) {
    if (kind == KeyKind::tab && modifiers.none() && situation.ghostVisible && situation.targetInFront) {
        return KeyAction::acceptTab;
    }
    if (kind == KeyKind::escape && situation.targetInFront && (situation.ghostVisible || situation.cardVisible)) {
        return KeyAction::dismiss;
    }
    // Undo, cut, delete and paste change the text like typing does; other shortcuts do not.
    const bool editingShortcut =
        kind == KeyKind::z || kind == KeyKind::x || kind == KeyKind::backspace || kind == KeyKind::v;
    if ((!modifiers.control && !modifiers.command) || editingShortcut) return KeyAction::keystroke;
    return situation.ghostVisible ? KeyAction::hideGhost : KeyAction::none;
}

std::ostream& operator<<(std::ostream& out, KeyAction keyAction) {
    switch (keyAction) {
        case KeyAction::acceptTab:
            return out << "acceptTab";
        case KeyAction::dismiss:
            return out << "dismiss";
        case KeyAction::keystroke:
            return out << "keystroke";
        case KeyAction::hideGhost:
            return out << "hideGhost";
        case KeyAction::none:
            return out << "none";
    }
    return out << "KeyAction " << int(keyAction);
}

}  // namespace tolvex::fieldwatch
