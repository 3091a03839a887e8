/*
 * Checks how a sentence template with a {keys} slot and an optional link text is split into items,
 * and how the widget built from such a sentence looks and behaves. The first test calls
 * keysTextItems and compares its result with lists spelled through the small builders below. The
 * others build a KeysText, find its child widgets by type, and click, focus, paint or measure
 * them. The caps constant feeds both the calls and the expected items. Geometry is read after the
 * widget has been sized and shown.
 */
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using ItemKind = KeysTextItem::Kind;
using Items = std::vector<KeysTextItem>;
using Keys = std::vector<std::string>;

const Keys caps{"⌃", "⌥", "Space"};

KeysTextItem word(std::string text) { return {ItemKind::word, std::move(text), {}}; }
// The text of a caps item is what follows the caps with no gap, so "{keys}," becomes keys(",") and
// not a separate word.
KeysTextItem keys(std::string glued = {}) { return {ItemKind::caps, std::move(glued), caps}; }
// Esc written in the sentence gives a caps item with that one key, independent of the caps passed
// in.
KeysTextItem esc(std::string after = {}) { return {ItemKind::caps, std::move(after), {"Esc"}}; }
KeysTextItem link(std::string text) { return {ItemKind::link, std::move(text), {}}; }

TEST(KeysText, TemplatesBecomeWordsCapsAndLinks) {
    struct Case {
        std::string sentence;
        std::optional<std::string> linkText;
        Items items;
    };
    // A full stop after a space still joins the caps ("{keys} . Done" gives "." and then Done),
    // while an ordinary word after a space stays a word. Esc must stand as a whole word: "Escape"
    // is left alone. Runs of spaces produce no empty items, and link words come after those of the
    // sentence.
    const Case cases[] = {
        {"Press {keys}, then speak.", {}, {word("Press"), keys(","), word("then"), word("speak.")}},
        {"No keys here", {}, {word("No"), word("keys"), word("here")}},
        {"{keys} twice {keys}", {}, {keys(), word("twice"), keys()}},
        {"Press {keys}.", {}, {word("Press"), keys(".")}},
        {"Press {keys} . Done", {}, {word("Press"), keys("."), word("Done")}},
        {"Press {keys} now", {}, {word("Press"), keys(), word("now")}},
        {"{keys},and so on", {}, {keys(",and"), word("so"), word("on")}},
        {"Нажмите Esc или Esc. а Escape нет",
         {},
         {word("Нажмите"), esc(), word("или"), esc("."), word("а"), word("Escape"), word("нет")}},
        {"  Два   пробела  {keys}  ", {}, {word("Два"), word("пробела"), keys()}},
        {"按 {keys}。然后说话", {}, {word("按"), keys("。然后说话")}},
        {"Say it {keys}", "How it looks", {word("Say"), word("it"), keys(), link("How"), link("it"), link("looks")}},
        {"", "  Ссылка  ", {link("Ссылка")}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(keysTextItems(entry.sentence, caps, entry.linkText), entry.items) << entry.sentence;
    }
}

TEST(KeysText, OnlyTheLinkWordsAreClickableAndEachRunsTheAction) {
    int runs = 0;
    KeysText plain("Press {keys} to talk", caps, 13, A::muted);
    // Without a link text there is no link widget at all.
    EXPECT_TRUE(plain.findChildren<KeysTextLink*>().empty());
    KeysText linked("Press {keys}", caps, 13, A::muted, "See it work", [&runs] { ++runs; });
    linked.adjustSize();
    linked.show();
    const auto words = linked.findChildren<KeysTextLink*>();
    // The link is split at its spaces, so "See it work" makes three widgets that can wrap
    // separately.
    ASSERT_EQ(words.size(), 3);
    for (auto* each : words) {
        EXPECT_TRUE(each->font().underline());
        QTest::mouseClick(each, Qt::LeftButton);
    }
    // One run for each of the three clicks: each word carries the whole action.
    EXPECT_EQ(runs, 3);
    const auto capRows = linked.findChildren<KeyCaps*>();
    ASSERT_EQ(capRows.size(), 1);
    EXPECT_EQ(capRows.front()->keys(), caps);
    EXPECT_EQ(capRows.front()->height(), 20);
}

// A link of several words is one stop of the keyboard and one link to a screen reader, named by all its words, in a
// sentence that reads as one text; with the focus, every word of the link shows the ring.
TEST(KeysText, ALinkOfSeveralWordsIsOneStopAndOneLinkInOneText) {
    test::resetKit();
    int runs = 0;
    KeysText linked("Press {keys}, then speak.", caps, 13, A::muted, "See it work", [&runs] { ++runs; });
    linked.resize(linked.sizeHint());
    linked.show();
    // A widget gets the keyboard focus only in an active window, which the focus steps below rely
    // on.
    QApplication::setActiveWindow(&linked);
    const auto words = linked.findChildren<KeysTextLink*>();
    ASSERT_EQ(words.size(), 3);
    std::vector<QWidget*> stops;
    // TabFocus is one bit of the policy, so the mask also catches widgets that accept clicks as
    // well as Tab.
    for (auto* child : linked.findChildren<QWidget*>())
        if (child->focusPolicy() & Qt::TabFocus) stops.push_back(child);
    ASSERT_EQ(stops, std::vector<QWidget*>{words.front()});

    QAccessibleInterface* sentence = QAccessible::queryAccessibleInterface(&linked);
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->role(), QAccessible::StaticText);
    EXPECT_EQ(sentence->text(QAccessible::Name), "Press ⌃ ⌥ Space, then speak.");
    // Three word widgets and a row of caps, yet a single accessible child: the plain words and
    // caps are told through the sentence's name.
    ASSERT_EQ(sentence->childCount(), 1);
    QAccessibleInterface* link = sentence->child(0);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), "See it work");
    // The accessible link stands on the first word, the same widget that is the Tab stop.
    EXPECT_EQ(link->object(), words.front());
    EXPECT_EQ(sentence->indexOfChild(link), 0);

    QTest::keyClick(&linked, Qt::Key_Shift);
    words.front()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage picture = test::painted(linked);
    // The accent is resolved for this very widget, so the expected ring follows the appearance it
    // was painted in.
    const QColor ring = kit::resolve(A::accent, &linked);
    for (auto* word : words) {
        // The middle of its leading edge, clear of the rounded corners even on a short word.
        const QPoint edge = word->mapTo(&linked, QPoint(0, word->height() / 2));
        EXPECT_TRUE(test::near(picture.pixelColor(edge), ring, 8)) << word->accessibleName().toStdString();
    }
    QTest::keyClick(words.front(), Qt::Key_Return);
    // One run in all: neither the Shift key nor taking the focus has triggered the action.
    EXPECT_EQ(runs, 1);
}

TEST(KeysText, WordsWrapFourApartAndLinesFiveApart) {
    KeysText text("one two three four five six seven eight", {}, 13, A::fg);
    const int wide = text.sizeHint().width();
    const int oneLine = text.heightForWidth(wide);
    // At half the width at least two lines are needed, and the gap between them makes the height
    // more than twice one line.
    EXPECT_GT(text.heightForWidth(wide / 2), oneLine * 2);
    text.resize(wide, oneLine);
    text.show();
    const auto labels = text.findChildren<QWidget*>();
    ASSERT_GE(labels.size(), 2);
    // QRect::right() is x + width - 1, so the 1 steps to the first free pixel and the 4 is the
    // gap: a word at 0, 20 wide, puts the next at 24.
    EXPECT_EQ(labels[1]->x(), labels[0]->geometry().right() + 1 + 4);
    // Two spare pixels are less than the gap of 4, so the second word has to start a new line.
    text.resize(labels[0]->width() + 2, text.heightForWidth(labels[0]->width() + 2));
    QApplication::processEvents();
    EXPECT_EQ(labels[1]->y(), labels[0]->geometry().bottom() + 1 + 5);
}

}  // namespace
}  // namespace tolvex
