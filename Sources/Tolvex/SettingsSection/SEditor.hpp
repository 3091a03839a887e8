#pragma once

#include <QWidget>

#include <string>

class QTextEdit;

namespace tolvex {

// A settings page's editor of a long text: plain text at 14 points in fg, lines 6 apart, 11 in from the sides and 14
// from top and bottom, on a card of fixed height (corners of 14, filled with surface and outlined inside by a
// 1-point line in soft2). It scrolls inside when the text is longer than the card.
class SEditor : public QWidget {
    Q_OBJECT

public:
    SEditor(int height, const std::string& accessibility, QWidget* parent = nullptr);

    QTextEdit* field() const { return field_; }
    // The text as typed: each line break a "\n", every other character as it is.
    std::string text() const;
    // Replaces the text, the cursor after its end. It is told as a change.
    void setText(const std::string& text);
    // Removes everything after the first `units` UTF-16 units of the text, as a change like any other.
    void keepFirst(int units);
    // Removes every control character (a tab, a bell; line breaks are not characters here) where it stands, each
    // removal told as a change; answers whether there was one.
    bool dropControls();

Q_SIGNALS:
    // The text changed: typed, pasted, deleted or set.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets the lines of every paragraph 6 apart; new paragraphs take it from the one they are split from.
    void spaceLines();

    QTextEdit* field_;
    bool spacing_ = false;
};

}  // namespace tolvex
