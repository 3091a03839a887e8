#include "KeyDecision.hpp"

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

}  // namespace tolvex::fieldwatch
