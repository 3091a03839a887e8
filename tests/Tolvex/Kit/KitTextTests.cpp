/*
 * Exercises KitText as a selectable, aligned and marked text view, and the cap that cuts a long
 * text and ends it with a link to the whole. KitTextSelection drives one short line with mouse and
 * keys, while KitTextCap adds the localised texts that the link is written in. Points to click are
 * computed from the document's own layout, so the helpers lay the text out at the current width
 * first. The megabyte tests let the event loop run under EventLoopPing and compare its longest
 * step with a bound.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <chrono>

#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/TextCap.hpp"
#include "Kit/Text/WholeTextWindow.hpp"
#include "Localization/Localizer.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/RepeatedText.hpp"
#include "support/TestPaths.hpp"
#include "support/qt/EventLoopPing.hpp"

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
        // The extra pixel moves the point off the boundary and into the next character. after(0)
        // therefore has x = 1, which is why drags start at x = 0 and borrow just the y.
        return {int(line.cursorToX(count)) + 1, int(line.height() / 2)};
    }

    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&text, Qt::LeftButton, {}, from);
        // For a move Qt expects NoButton as the button that changed and the held ones in the
        // buttons argument; without LeftButton there it would be a hover, not a drag. sendEvent
        // delivers it at once, before the release.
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

    // Character 7 is the "r" of "brave", which spans 6 to 10, so the double click lands inside
    // that word.
    QTest::mouseDClick(&text, Qt::LeftButton, {}, after(7));
    EXPECT_EQ(text.selectedText(), "brave");
    QTest::keySequence(&text, QKeySequence::SelectAll);
    EXPECT_EQ(text.selectedText(), "Hello brave world");
}

TEST_F(KitTextSelection, TheSelectionOutlivesTheRunsBeingWrittenAgain) {
    text.setSelectable(true);
    drag(QPoint(0, after(0).y()), after(5));
    // Characters 0 to 5 are selected. Writing the same 17 characters again keeps that range, and
    // the two of "Hi" then shorten it to 0 to 2.
    text.restyle([](QTextCursor& cursor, const auto&) { cursor.insertText("Hello brave world"); });
    EXPECT_EQ(text.selectedText(), "Hello");
    text.restyle([](QTextCursor& cursor, const auto&) { cursor.insertText("Hi"); });
    EXPECT_EQ(text.selectedText(), "Hi");  // held to the shorter text
}

TEST_F(KitTextSelection, OtherTextIsNotSelected) {
    // The same gestures as above, but without setSelectable(true): a text is not selectable until
    // told so.
    drag(QPoint(0, after(0).y()), after(10));
    EXPECT_EQ(text.selectedText(), "");
    QTest::mouseDClick(&text, Qt::LeftButton, {}, after(7));
    EXPECT_EQ(text.selectedText(), "");
}

TEST_F(KitTextSelection, AlignedTextSitsWhereItIsAligned) {
    text.setAlignment(Qt::AlignHCenter);
    text.heightForWidth(300);
    const QTextLine line = text.document().firstBlock().layout()->lineAt(0);
    // The left edge of the line plus half its natural width is its centre, which must be half of
    // 300, give or take a pixel of rounding.
    EXPECT_NEAR(line.cursorToX(0) + line.naturalTextWidth() / 2, 150, 1);
}

using namespace std::chrono_literals;

// The app's own texts in `language`, as the cap's link reads them.
Localizer sharedTexts(UILanguage language) {
    return Localizer(nlohmann::json::parse(readFile(sourceDir() / "resources/shared.json"))["i18n"], language);
}

// A text view 400 wide with the app's English texts for its link.
class KitTextCap : public KitFixture {
protected:
    KitTextCap() {
        // TextCap is given the address of the member, so the destructor has to withdraw it while
        // texts still exists.
        TextCap::setTexts(&texts);
        text.resize(400, 200);
    }
    ~KitTextCap() override {
        // topLevelWidgets() returns a list of its own, so deleting windows does not disturb the
        // loop. They go before the texts are withdrawn.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<WholeTextWindow*>(window)) delete window;
        TextCap::forgetTexts(&texts);
    }

    // The point of the view over the link at the end of its text.
    QPoint link() {
        text.heightForWidth(text.width());
        // The link is the last thing written, so it ends the last line of the last block. Line
        // positions are relative to their block, hence the block's top left is added; 10 pixels
        // back from the end of the line falls on the link.
        const QTextBlock last = text.document().lastBlock();
        const QTextLine line = last.layout()->lineAt(last.layout()->lineCount() - 1);
        const QPointF top = text.document().documentLayout()->blockBoundingRect(last).topLeft();
        return (top + QPointF(line.naturalTextWidth() - 10, line.y() + line.height() / 2)).toPoint();
    }

    // Declared before the view, so the texts are destroyed after it.
    Localizer texts = sharedTexts(UILanguage::en);
    KitText text;
};

TEST_F(KitTextCap, AMegabyteShowsItsStartAndALinkToTheWholeWhileTheAppAnswers) {
    // The sentence has 30 characters with its trailing space, and 30 × 35,000 gives the 1,050,000
    // that the link must name.
    const std::string megabyte = repeated("Das ist ein sehr langer Satz. ", 35'000);
    std::chrono::steady_clock::duration longest{};
    {
        const EventLoopPing ping;
        text.setPlainText(megabyte, A::fg);
        text.show();
        // Ten widths from 400 down to 220, each forcing a new layout; the short waits let the
        // event loop turn between them.
        for (int width = 400; width > 200; width -= 20) {
            text.resize(width, text.heightForWidth(width));
            QTest::qWait(5);
        }
        // Read inside the block, while the ping is still alive.
        longest = ping.longestStep();
    }
    EXPECT_LT(longest, answeringBound) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                       << " ms";
    const QString shown = text.document().toPlainText();
    // The link text is 33 characters long here, so 40 leaves a little room beyond the capped
    // start.
    EXPECT_LE(shown.size(), TextCap::limit + 40);
    const QString link = "… Show all (1,050,000 characters)";
    ASSERT_TRUE(shown.endsWith(link)) << shown.right(60).toStdString();
    // Taking the link off leaves the start alone, which must be an unchanged beginning of the
    // megabyte.
    const std::string start = shown.chopped(link.size()).toStdString();
    EXPECT_TRUE(megabyte.starts_with(start));
    EXPECT_EQ(start.back(), ' ') << "cut after a word";
    EXPECT_TRUE(text.isCut());
    EXPECT_EQ(text.wholeText(), megabyte);
    // A screen reader is told what is shown, not the megabyte.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&text)->text(QAccessible::Name), shown);
}

TEST_F(KitTextCap, WhatAWriterWritesPastTheCapIsCutAtAWord) {
    // Five characters a thousand times over: 5,000, which is past the cap and is the count the
    // link shows.
    const std::string long_ = repeated("word ", 1'000);
    // The writer captures the string by reference, so it may run only while this local lives;
    // setPlainText below puts other content in its place.
    text.setWriter([&](QTextCursor& cursor, const auto&) { cursor.insertText(QString::fromStdString(long_)); });
    const QString shown = text.document().toPlainText();
    EXPECT_TRUE(shown.endsWith("word … Show all (5,000 characters)")) << shown.right(60).toStdString();
    EXPECT_EQ(text.wholeText(), long_);
    // A text within the cap is shown whole, with no link.
    text.setPlainText("Short", A::fg);
    EXPECT_FALSE(text.isCut());
    EXPECT_EQ(text.document().toPlainText(), "Short");
}

TEST_F(KitTextCap, TheLinkReadsTheCountByThePluralRules) {
    struct Row {
        UILanguage language;
        std::int64_t count;
        const char* link;
    };
    // English has two plural forms and Russian three for whole numbers: 1 takes "символ", 3
    // "символа" and 5 "символов". 60,000 also checks the grouping of digits.
    for (const Row& row : std::vector<Row>{{UILanguage::en, 1, "Show all (1 character)"},
                                           {UILanguage::en, 60'000, "Show all (60,000 characters)"},
                                           {UILanguage::ru, 1, "Показать всё (1 символ)"},
                                           {UILanguage::ru, 3, "Показать всё (3 символа)"},
                                           {UILanguage::ru, 5, "Показать всё (5 символов)"}}) {
        const Localizer localised = sharedTexts(row.language);
        TextCap::setTexts(&localised);
        EXPECT_EQ(TextCap::showAll(row.count).toStdString(), row.link);
    }
    // Each Localizer of the loop is gone by now, so the fixture's own is put back before anything
    // reads the texts again.
    TextCap::setTexts(&texts);
}

// The link opens the whole text, read-only, filled a piece at a time in paragraphs no longer than the cap; Copy
// takes all of it.
TEST_F(KitTextCap, TheLinkOpensTheWholeTextAndCopiesAllOfIt) {
    // The short last paragraph gives the end of the text a mark of its own, which shows below that
    // filling reached it.
    const std::string megabyte = repeated("Das ist ein sehr langer Satz. ", 35'000) + "\nDas Ende.";
    text.setPlainText(megabyte, A::fg);
    text.show();
    std::chrono::steady_clock::duration longest{};
    WholeTextWindow* window = nullptr;
    {
        const EventLoopPing ping;
        QTest::mouseClick(&text, Qt::LeftButton, {}, link());
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (auto* whole = qobject_cast<WholeTextWindow*>(shown)) window = whole;
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->filled()) << "a megabyte goes in a piece at a time";
        // Each wait turns the event loop, which is what lets the next piece in. The count keeps a
        // window that never fills from hanging the test.
        for (int i = 0; i < 1000 && !window->filled(); ++i) QTest::qWait(1);
        // Going to the very end makes the view lay out and show the far part of the text, and this
        // step has to stay within the bound too.
        window->view().verticalScrollBar()->setValue(window->view().verticalScrollBar()->maximum());
        QTest::qWait(20);
        longest = ping.longestStep();
    }
    EXPECT_LT(longest, answeringBound) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                       << " ms";
    ASSERT_TRUE(window->filled());
    EXPECT_TRUE(window->view().isReadOnly());
    const QTextDocument& whole = *window->view().document();
    // The window breaks long paragraphs, which adds line breaks that the source does not have.
    // Both sides are compared without breaks, so this checks the characters and their order.
    EXPECT_EQ(whole.toPlainText().remove(u'\u2029').remove(u'\n'), QString::fromStdString(megabyte).remove(u'\n'));
    EXPECT_EQ(whole.lastBlock().text(), "Das Ende.");
    int longestParagraph = 0;
    // QTextBlock::length() counts the paragraph separator, so a paragraph of exactly the cap's
    // length measures the cap plus 1.
    for (QTextBlock block = whole.firstBlock(); block.isValid(); block = block.next())
        longestParagraph = std::max(longestParagraph, int(block.length()));
    EXPECT_LE(longestParagraph, TextCap::limit + 1);
    window->copyButton().click();
    // Compared with breaks included: the copy is the original text, without the breaks added for
    // display.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), megabyte);
}

// A mark is painted over the runs: the document is not written or laid out again.
TEST_F(KitTextCap, AMarkIsPaintedWithoutWritingTheTextAgain) {
    text.setPlainText("Hello brave world", A::fg);
    text.resize(300, 40);
    text.show();
    text.heightForWidth(300);
    // The revision rises with every edit of the document, so an equal number later proves that
    // nothing was written.
    const int revision = text.document().revision();
    const QTextLayout* layout = text.document().firstBlock().layout();
    // Six characters in and five long: the word "brave".
    text.setMark(KitText::Mark{.start = 6,
                               .length = 5,
                               .foreground = SkinColors::current().markText,
                               .background = SkinColors::current().mark});
    const QTextLine line = layout->lineAt(0);
    // One pixel into the word and one below the top of the line, where the mark's ground is
    // expected and not the stroke of a letter.
    const QPoint inBrave(int(line.cursorToX(6)) + 1, 1);
    const QImage image = paintedOver(text, Qt::white);
    EXPECT_TRUE(near(image.pixelColor(inBrave), kit::resolve(SkinColors::current().mark, &text), 8))
        << image.pixelColor(inBrave).name().toStdString();
    EXPECT_EQ(text.document().revision(), revision);
    EXPECT_EQ(text.document().firstBlock().layout(), layout);
    EXPECT_EQ(text.document().toPlainText(), "Hello brave world");
    text.setMark(std::nullopt);
    // With the mark gone the same pixel shows the white ground again.
    EXPECT_TRUE(near(paintedOver(text, Qt::white).pixelColor(inBrave), Qt::white, 8));
}

TEST_F(KitTextCap, SizesAreKeptPerWidth) {
    text.setPlainText(repeated("word ", 200), A::fg);
    const int narrow = text.heightForWidth(150);
    const int wide = text.heightForWidth(600);
    EXPECT_GT(narrow, wide);
    const int revision = text.document().revision();
    // The document was last laid out at 600. Asking for 150 again must be answered from the kept
    // size, or the text width checked below would have changed on the way.
    EXPECT_EQ(text.heightForWidth(150), narrow);
    EXPECT_EQ(text.heightForWidth(600), wide);
    EXPECT_EQ(text.document().textWidth(), 600) << "a known width is not laid out again";
    EXPECT_EQ(text.document().revision(), revision);
}

}  // namespace
}  // namespace tolvex::test
