/*
 * Exercises DictatedInsertion in two halves: make() as a plain computation on strings, then
 * selectionOf() and placeCaret() on real Qt editors. Both halves count positions in UTF-16 units,
 * as QString and QTextCursor do. The text passed along with an editor acts as a guard: when the
 * editor shows something else, no range is read and the caret stays put.
 */
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "MainWindow/DictatedInsertion.hpp"

namespace tolvex::test {
namespace {

using Range = DictatedInsertion::Range;

TEST(DictatedInsertion, GoesAtTheSelectionWithSpacesOnlyBesideOtherCharacters) {
    struct Case {
        const char* name;
        QString current;
        std::optional<Range> selection;
        QString dictated;
        QString text;
        // Expected right after the dictated words, before any space added behind them: "Hello," is
        // 6 units, plus a space and "there" gives 6 + 1 + 5 = 12.
        qsizetype caret;
    };
    // An out-of-range selection is dropped whole, not clamped: Range{4, 3} ends at 7 in a text of
    // 5, so the words are appended.
    const Case cases[] = {
        {"no focused editor: at the end", "Hello", std::nullopt, "world", "Hello world", 11},
        {"caret at the very start", "Hello", Range{0, 0}, "world", "world Hello", 5},
        {"empty text", "", std::nullopt, "world", "world", 5},
        {"a selection between spaces is replaced alone", "Hello big world", Range{6, 3}, "small", "Hello small world",
         11},
        {"a caret between letters gets spaces on both sides", "Hello,world", Range{6, 0}, "there", "Hello, there world",
         12},
        {"a selection past the end counts as none", "Hello", Range{4, 3}, "world", "Hello world", 11},
        {"an emoji before the caret (two units)", QString::fromUtf8("Hi 😀"), Range{5, 0}, "world",
         QString::fromUtf8("Hi 😀 world"), 11},
        {"Cyrillic", QString::fromUtf8("Привет"), std::nullopt, QString::fromUtf8("мир"),
         QString::fromUtf8("Привет мир"), 10},
        {"CJK before the caret's neighbour", QString::fromUtf8("你好"), Range{0, 0}, QString::fromUtf8("世界"),
         QString::fromUtf8("世界 你好"), 2},
        {"a caret after a line break takes no space", "Hello\n", Range{6, 0}, "world", "Hello\nworld", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DictatedInsertion insertion = DictatedInsertion::make(c.current, c.selection, c.dictated);
        EXPECT_EQ(insertion.text, c.text);
        EXPECT_EQ(insertion.caret, c.caret);
    }
}

TEST(DictatedInsertion, ReadsAndSetsTheCaretOfAnEditorThatShowsTheText) {
    QPlainTextEdit plain(QString::fromUtf8("Hi 😀\nthere"));
    QTextCursor cursor = plain.textCursor();
    cursor.setPosition(6);  // after the line break: the emoji counts two units
    plain.setTextCursor(cursor);
    const QString shown = plain.toPlainText();
    // Must be an ASSERT, as the next line dereferences the optional.
    ASSERT_EQ(DictatedInsertion::selectionOf(&plain, shown).has_value(), true);
    EXPECT_EQ(DictatedInsertion::selectionOf(&plain, shown)->location, 6);
    EXPECT_FALSE(DictatedInsertion::selectionOf(&plain, "other text"));
    EXPECT_FALSE(DictatedInsertion::selectionOf(nullptr, shown));

    QTextEdit rich(QString::fromUtf8("Hello big world"));
    QTextCursor selected = rich.textCursor();
    selected.setPosition(6);
    // The anchor stays at 6 while the position moves to 9, which selects "big".
    selected.setPosition(9, QTextCursor::KeepAnchor);
    rich.setTextCursor(selected);
    const auto range = DictatedInsertion::selectionOf(&rich, rich.toPlainText());
    ASSERT_TRUE(range);
    EXPECT_EQ(range->location, 6);
    EXPECT_EQ(range->length, 3);
    // The text and selection still match here, so read-only alone must rule the editor out.
    rich.setReadOnly(true);
    EXPECT_FALSE(DictatedInsertion::selectionOf(&rich, rich.toPlainText()));
    rich.setReadOnly(false);

    DictatedInsertion::placeCaret(&plain, shown, 2);
    EXPECT_EQ(plain.textCursor().position(), 2);
    // Position 9 would fit the 11 units shown, so only the differing text can keep the caret at 2.
    DictatedInsertion::placeCaret(&plain, "something else", 9);
    EXPECT_EQ(plain.textCursor().position(), 2);
}

}  // namespace
}  // namespace tolvex::test
