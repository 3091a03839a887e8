#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "Kit/Style/A.hpp"
#include "Kit/Text/KitText.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex::test {
namespace {

// Plain text in 13 points, 300 wide, shown.
class KitTextSelection : public KitFixture {
protected:
    KitTextSelection() {
        text.setPlainText("Hello brave world", A::fg);
        text.resize(300, 40);
        text.show();
    }

    // A point on the first line just past its first `count` characters.
    QPoint after(int count) const {
        text.heightForWidth(text.width());  // lays the document out at the width
        const QTextLine line = text.document().firstBlock().layout()->lineAt(0);
        return {int(line.cursorToX(count)) + 1, int(line.height() / 2)};
    }

    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&text, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, text.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&text, &move);
        QTest::mouseRelease(&text, Qt::LeftButton, {}, to);
    }

    KitText text;
};

TEST_F(KitTextSelection, SelectableTextIsSelectedByDraggingAndCopied) {
    text.setSelectable(true);
    drag(QPoint(0, after(0).y()), after(5));
    EXPECT_EQ(text.selectedText(), "Hello");
    QTest::keySequence(&text, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "Hello");

    QTest::mouseDClick(&text, Qt::LeftButton, {}, after(7));
    EXPECT_EQ(text.selectedText(), "brave");
    QTest::keySequence(&text, QKeySequence::SelectAll);
    EXPECT_EQ(text.selectedText(), "Hello brave world");
}

TEST_F(KitTextSelection, TheSelectionOutlivesTheRunsBeingWrittenAgain) {
    text.setSelectable(true);
    drag(QPoint(0, after(0).y()), after(5));
    text.restyle([](QTextCursor& cursor, const auto&) { cursor.insertText("Hello brave world"); });
    EXPECT_EQ(text.selectedText(), "Hello");
    text.restyle([](QTextCursor& cursor, const auto&) { cursor.insertText("Hi"); });
    EXPECT_EQ(text.selectedText(), "Hi");  // held to the shorter text
}

TEST_F(KitTextSelection, OtherTextIsNotSelected) {
    drag(QPoint(0, after(0).y()), after(10));
    EXPECT_EQ(text.selectedText(), "");
    QTest::mouseDClick(&text, Qt::LeftButton, {}, after(7));
    EXPECT_EQ(text.selectedText(), "");
}

TEST_F(KitTextSelection, AlignedTextSitsWhereItIsAligned) {
    text.setAlignment(Qt::AlignHCenter);
    text.heightForWidth(300);
    const QTextLine line = text.document().firstBlock().layout()->lineAt(0);
    EXPECT_NEAR(line.cursorToX(0) + line.naturalTextWidth() / 2, 150, 1);
}

}  // namespace
}  // namespace tolvex::test
