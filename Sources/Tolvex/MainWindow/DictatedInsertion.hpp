#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tolvex {

// Where dictated text goes into a page's text: at the focused editor's selection, else at the end, with a space on
// either side where the neighbouring character is not white space. Positions count UTF-16 units, as QTextCursor does.
struct DictatedInsertion {
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
    };

    QString text;
    qsizetype caret = 0;  // just after the dictated text, before any space added after it

    // `selection` outside `current` counts as none.
    static DictatedInsertion make(const QString& current, std::optional<Range> selection, const QString& dictated);

    // The selection of `focus` when it is an editable QTextEdit or QPlainTextEdit that shows exactly `current`.
    static std::optional<Range> selectionOf(const QWidget* focus, const QString& current);

    // Puts the caret at `caret` in `focus` when it is such an editor and shows `text` now.
    static void placeCaret(QWidget* focus, const QString& text, qsizetype caret);
};

}  // namespace tolvex
