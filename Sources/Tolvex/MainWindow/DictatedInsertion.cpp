/*
 * Splices dictated text into a string as a plain value, and apart from that reads and sets the
 * cursor of the focused editor. The range from `selectionOf` feeds `make`, whose text and caret go
 * to `placeCaret` once the editor shows that text. Both editor functions first compare the
 * editor's whole text, because a position only means something in the string it was counted in.
 */
#include "MainWindow/DictatedInsertion.hpp"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace tolvex {

namespace {

// A space goes next to a neighbour that is there and is neither white space nor a line break.
QString spaceBeside(std::optional<QChar> neighbour) {
    // No neighbour, as at either end of the text, gives no space.
    return neighbour && !neighbour->isSpace() ? QStringLiteral(" ") : QString();
}

// The text and cursor of an editor the user can type in; none for anything else.
std::optional<std::pair<QString, QTextCursor>> editorState(const QWidget* focus) {
    if (const auto* rich = qobject_cast<const QTextEdit*>(focus); rich && !rich->isReadOnly())
        return std::pair{rich->toPlainText(), rich->textCursor()};
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus); plain && !plain->isReadOnly())
        return std::pair{plain->toPlainText(), plain->textCursor()};
    return std::nullopt;
}

}  // namespace

DictatedInsertion DictatedInsertion::make(const QString& current, std::optional<Range> selection,
                                          const QString& dictated) {
    const qsizetype size = current.size();
    Range range{size, 0};
    if (selection && selection->location >= 0 && selection->length >= 0 &&
        selection->location + selection->length <= size)
        range = *selection;
    const qsizetype end = range.location + range.length;
    // Both neighbours are read from `current`, before the replacement shifts positions. For "Hello
    // world" with the range {5, 0} and "big", the 'o' before gives a lead space and the space
    // after gives no trail: "Hello big world", caret 5 + 1 + 3 = 9.
    const QString lead = spaceBeside(range.location >= 1 ? std::optional(current[range.location - 1]) : std::nullopt);
    const QString trail = spaceBeside(end < size ? std::optional(current[end]) : std::nullopt);
    QString text = current;
    text.replace(range.location, range.length, lead + dictated + trail);
    return {text, range.location + lead.size() + dictated.size()};
}

std::optional<DictatedInsertion::Range> DictatedInsertion::selectionOf(const QWidget* focus, const QString& current) {
    const auto state = editorState(focus);
    if (!state || state->first != current) return std::nullopt;
    const QTextCursor& cursor = state->second;
    // The start is the lower end even when the user selected backwards, so the length is never
    // negative.
    return Range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void DictatedInsertion::placeCaret(QWidget* focus, const QString& text, qsizetype caret) {
    const auto state = editorState(focus);
    if (!state || state->first != text) return;
    QTextCursor cursor = state->second;
    // Moving without keeping the anchor also drops any selection. The cursor is a copy, so the
    // editor follows only once it is set back.
    cursor.setPosition(static_cast<int>(caret));
    if (auto* rich = qobject_cast<QTextEdit*>(focus))
        rich->setTextCursor(cursor);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        plain->setTextCursor(cursor);
}

}  // namespace tolvex
