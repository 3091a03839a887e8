#pragma once

#include <cstddef>

class QTextEdit;

namespace tolvex {

class KitContext;
class KitLabel;

// What the settings window's text editors share: their limit, counted in user-perceived characters (a letter with
// its combining marks, one emoji sequence), and their line spacing.
namespace EditorText {

// Drops what the field holds beyond its first `limit` characters; true when something went, which the field tells
// as an edit of its own.
bool cut(QTextEdit& field, std::size_t limit);

// The length line under an editor: the field's count of `limit` in the interface language, subtle below the limit
// and in the warning colour from it on.
void showCount(KitLabel& line, const KitContext& ui, std::size_t count, std::size_t limit);

// Lines of every paragraph `gap` points apart; a new paragraph takes it from the one it was split from. The field
// does not tell it as an edit.
void spaceLines(QTextEdit& field, double gap);

}  // namespace EditorText

}  // namespace tolvex
