/*
 * Checks that a note and its optional link are drawn as one text, act as one button over their
 * whole area, and are read out as one link. Each test shows an SNote with a callback that counts
 * its runs, then clicks it, sends keys or reads its accessible properties. runsOf turns the drawn
 * document into coloured pieces, so that wording and colour are compared in one step.
 */
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kit/Style/A.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/SNote.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

class SNoteTest : public RowKitFixture {};

// One run of the drawn text: its letters and whether they are in the accent colour.
struct Run {
    QString text;
    bool accent;
    // The defaulted comparison lets gtest compare whole vectors of runs.
    bool operator==(const Run&) const = default;
};

std::vector<Run> runsOf(const KitText& text) {
    std::vector<Run> runs;
    for (auto block = text.document().begin(); block.isValid(); block = block.next()) {
        // A fragment is a stretch of text in one character format, so the pieces split where the
        // format changes, as between "Kept here. " and the accented link.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QColor colour = it.fragment().charFormat().foreground().color();
            // Without this check a third colour would pass silently as "not accent".
            EXPECT_TRUE(colour == light(A::accent) || colour == light(A::subtle)) << colour.name().toStdString();
            runs.push_back({it.fragment().text(), colour == light(A::accent)});
        }
    }
    return runs;
}

struct NoteCase {
    const char* name;
    std::optional<std::string> link;
    std::string after;
    std::vector<Run> runs;
};

TEST_F(SNoteTest, TheLinkAndWhatFollowsItJoinTheTextAsOneSentenceThatAClickAnywhereRuns) {
    const std::vector<NoteCase> cases{
        {"no link: the text alone, what would follow is left out", std::nullopt, "and more", {{"Kept here.", false}}},
        {"a link with nothing after ends with the chevron, no full stop",
         "Privacy",
         "",
         {{"Kept here. ", false}, {"Privacy \u203A", true}}},
        {"a link with text after it: a full stop, then that text in the note's colour",
         "Privacy",
         "and more",
         {{"Kept here. ", false}, {"Privacy \u203A", true}, {". and more", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        // The callback counts into a local of this pass, so each case starts from zero.
        auto* note = shown(new SNote("Kept here.", c.link, c.after, [&runs] { ++runs; }));
        EXPECT_EQ(runsOf(*note->textView()), c.runs);
        const QRect text(note->textView()->mapTo(note, QPoint()), note->textView()->size());
        EXPECT_EQ(text.left(), 4);
        // QRect::right() is left + width - 1, hence the extra 1. In a note 300 wide, a text 292
        // wide at 4 has its right at 295, and 300 - 295 - 1 = 4.
        EXPECT_EQ(note->width() - text.right() - 1, 4);
        EXPECT_EQ(note->textView()->document().defaultFont().pixelSize(), 12);

        // The pointer shows the hand anywhere on a note with a link.
        QWidget* under = note->childAt(text.center());
        const QPointF at = under->mapFrom(note, text.center());
        QMouseEvent move(QEvent::MouseMove, at, under->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &move);
        const Qt::CursorShape pointer = under->cursor().shape();
        EXPECT_EQ(pointer == Qt::PointingHandCursor, c.link.has_value());
        // The leading corner and the last letter: both are the text, which a click anywhere on runs the link.
        clickAt(note, text.topLeft() + QPoint(1, 1));
        // The view may be wider than its words, so the last letter is found from the size hint, 2
        // pixels inside its end.
        clickAt(note, QPoint(text.left() + note->textView()->sizeHint().width() - 2, text.center().y()));
        // Two clicks give two runs; without a link the same clicks have to do nothing.
        EXPECT_EQ(runs, c.link ? 2 : 0);
        EXPECT_EQ(note->linkButton() != nullptr, c.link.has_value());
    }
}

TEST_F(SNoteTest, ALongNoteWrapsAsOneTextAndItsLinkStillRunsFromTheLastLine) {
    int runs = 0;
    const std::string text(
        "Texts you translate and correct are sent to the model you chose and kept in the history on this computer.");
    // At a width of 200 the sentence needs several lines, which the height check below makes sure
    // of.
    auto* note = shown(new SNote(text, "Privacy settings", "Nothing else leaves", [&runs] { ++runs; }), 200);
    const int line = QFontMetrics(note->textView()->font()).height();
    EXPECT_GT(note->height(), 4 * line);
    // Half a line above the foot is the middle of the last line, and a quarter of the width in is
    // well within its words.
    clickAt(note, QPoint(note->width() / 4, note->height() - line / 2));
    EXPECT_EQ(runs, 1);
}

TEST_F(SNoteTest, ANoteWithALinkIsOneKeyboardStopAndReadsAsOneLink) {
    int runs = 0;
    auto* note = shown(new SNote("Kept here.", "Privacy", "", [&runs] { ++runs; }));
    QAbstractButton* link = note->linkButton();
    ASSERT_NE(link, nullptr);
    // The policy is a set of flags, so it is masked: other ways of taking the focus are allowed
    // too.
    EXPECT_EQ(link->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(roleOf(link), QAccessible::Link);
    EXPECT_EQ(nameOf(link), "Kept here. Privacy \u203A");
    // A child would be a second thing to read, and the same text would be announced twice.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(link)->childCount(), 0);
    QTest::keyClick(link, Qt::Key_Space);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(runs, 2);

    // Without a link there is nothing to run, so the text is plain and the keyboard passes it by.
    auto* plain = shown(new SNote("Kept here."));
    EXPECT_EQ(roleOf(plain->textView()), QAccessible::StaticText);
    EXPECT_EQ(nameOf(plain->textView()), "Kept here.");
    EXPECT_EQ(plain->textView()->focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace tolvex::test
