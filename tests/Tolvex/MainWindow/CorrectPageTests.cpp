/*
 * Tests the widgets of the correct page: the card with its editor, busy and result faces, and the
 * panel with its list of corrections. Input goes in through clicks, keys and buttons or straight
 * into the desk, and the effect is read from both sides, the desk's decisions and what the widgets
 * show. A scripted client, a manual clock and a main queue run by the test make the outcomes
 * repeatable. After an action the tests let both the main queue and Qt's events run before they
 * look, and they fetch the list again, because a decision may rebuild it.
 */
#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/HowItLooks.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Localization/ModelError.hpp"
#include "MainWindow/CorrectCard.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/CorrectPage.hpp"
#include "MainWindow/CorrectionsList.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/RightPanel.hpp"
#include "PageKit/TextCardTools.hpp"
#include "PageKit/TrustWatch.hpp"
#include "RoundButtonChecks.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "TextEngine/WordDiff.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/LongAnswers.hpp"
#include "support/ScriptedModelClient.hpp"
#include "support/qt/EventLoopPing.hpp"
#include "support/qt/KitFixture.hpp"
#include "support/qt/RunEvents.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Face = CorrectCard::Face;

// Three corrections come out of this pair: 0 for go → went, 1 for eat → ate and 2 for the added
// full stop. Both texts have 8 words, the number the card's count shows.
constexpr const char* mistakes = "She go to school yesterday and eat lunch";
constexpr const char* fixed = "She went to school yesterday and ate lunch.";

// Where a link of a corrected text lies, in the text's own coordinates: the middle of its run.
QPoint linkPoint(const KitText& text, const std::string& link) {
    const QTextDocument& document = text.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().anchorHref().toStdString() != link) continue;
            // The layout counts characters from the start of its block, the fragment from the
            // start of the document. A run of 4 characters at 30, in a block that begins at 20,
            // gives 30 + 2 - 20 = 12.
            const int at = fragment.fragment().position() + fragment.fragment().length() / 2 - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(at);
            // The line's coordinates start at its block, so the block's place in the document is
            // added to them.
            const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
            return (origin + QPointF(line.cursorToX(at), line.y() + line.height() / 2)).toPoint();
        }
    ADD_FAILURE() << "no link " << link;
    // The failure is already recorded; the point (0, 0) just lets the caller run on.
    return {};
}

// Lists the anchors in reading order, one for each run of equal formatting, so a link drawn in two
// formats would appear twice.
std::vector<std::string> linksOf(const KitText& text) {
    std::vector<std::string> links;
    for (QTextBlock block = text.document().begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().isAnchor())
                links.push_back(fragment.fragment().charFormat().anchorHref().toStdString());
    return links;
}

std::optional<std::string> clipboardText() { return TextSystem::system.clipboard().data(0, "text/plain"); }

// The correct page over a real app state whose translator answers from a scripted client, on a manual clock and
// main queue, with a stand-in accessibility trust.
class CorrectPageTest : public AppStateFixture {
protected:
    CorrectPageTest() {
        // The kit's appearance is shared state, and one test here switches it to dark, so it is
        // reset both before and after a test.
        resetKit();
        CloudAccess::set("http://127.0.0.1:9", "pass");
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
        state->settings().save({{"assistProvider", "cloud"}});
    }
    // The page was given the desk and the watch by reference, so it has to go before them. All
    // three go before the credential is emptied and the kit is reset.
    ~CorrectPageTest() override {
        page.reset();
        watch.reset();
        desk.reset();
        CloudAccess::set("", std::nullopt);
        resetKit();
    }

    // The desk and the watch are made once and kept, while the page is new on each call, so a
    // second show() puts a new page over the same state, decisions included. Tests that need the
    // panel open it in the workspace first.
    CorrectPage& show(QSize size = {1100, 700}) {
        if (!desk)
            desk = std::make_unique<CorrectDesk>(state->ui(), state->settings(), state->models(), state->records(),
                                                 state->workspace(), std::string(), main, manual);
        if (!watch) watch = std::make_unique<TrustWatch>([] { return true; }, [] {}, main, manual);
        page =
            std::make_unique<CorrectPage>(state->ui(), state->settings(), state->models(), state->records().clock(),
                                          state->workspace(), state->links(), state->account(), *desk, *watch, nullptr);
        page->resize(size);
        page->show();
        // Qt lays out and shows widgets through events, so sizes and positions can't be relied on
        // before these have run.
        QApplication::processEvents();
        return *page;
    }
    CorrectCard& card() { return *page->card(); }
    // Work on the main queue can change what the widgets have to show, so the queue is drained
    // before Qt's events run.
    void settle() {
        main->drain();
        QApplication::processEvents();
    }
    void finish() {
        // The check reports through the main queue while the widgets depend on Qt's events, so
        // each turn of the wait runs both.
        ASSERT_TRUE(main->runUntil([&] {
            QApplication::processEvents();
            return !desk->grammar().isRunning();
        }));
        settle();
    }
    // setPlainText() announces the change as typing does, and so the text reaches the desk.
    void type(const QString& text) {
        card().editor()->setPlainText(text);
        QApplication::processEvents();
    }
    // Types the text and checks it, the model answering `answer`.
    void check(const QString& text = mistakes, const std::string& answer = fixed) {
        type(text);
        client.enqueue({ScriptedModelClient::Reply::answer(answer)});
        // click() does nothing on a disabled button, so a blank text would start no check and
        // leave its answer queued for a later one.
        card().checkButton()->click();
        finish();
    }
    // The point is in the text's own coordinates, the ones linkPoint() returns.
    void clickText(QPoint at) {
        QTest::mouseClick(card().correctedText(), Qt::LeftButton, {}, at);
        settle();  // the edit waits a turn
        QApplication::processEvents();
    }

    // Stands still unless a test advances it, which fixes the time shown for a check and the waits
    // after a link click or a copy.
    ManualClock manual{std::chrono::system_clock::now()};
    std::unique_ptr<CountingState> state = make();
    ScriptedModelClient client{"ok"};
    std::unique_ptr<CorrectDesk> desk;
    std::unique_ptr<TrustWatch> watch;
    std::unique_ptr<CorrectPage> page;
};

TEST_F(CorrectPageTest, TheCardMovesBetweenItsFaces) {
    show();
    EXPECT_EQ(card().face(), Face::editor);
    EXPECT_TRUE(card().placeholder()->isVisible());
    EXPECT_FALSE(card().checkButton()->isEnabled());
    // White space alone counts as no text, so the button stays disabled; the two letters that
    // follow are enough to enable it.
    type("  \n ");
    EXPECT_FALSE(card().checkButton()->isEnabled());
    type("ab");
    EXPECT_TRUE(card().checkButton()->isEnabled());
    EXPECT_EQ(card().counts()->text(), "1 word");

    type(mistakes);
    // With the gate closed the request waits inside the client, which holds the busy face in place
    // while it is looked at.
    client.closeGate();
    card().checkButton()->click();
    ASSERT_TRUE(client.waitForWaiting(1));
    settle();
    EXPECT_EQ(card().face(), Face::busy);
    EXPECT_TRUE(card().busyLine()->isVisible());
    EXPECT_FALSE(card().checkButton()->isEnabled());
    // Queued before the gate opens, so that the waiting request finds its answer.
    client.enqueue({ScriptedModelClient::Reply::answer(fixed)});
    client.openGate();
    finish();
    EXPECT_EQ(card().face(), Face::result);
    EXPECT_TRUE(card().resultArea()->isVisible());
    EXPECT_FALSE(card().checkButton()->isVisible());
    EXPECT_TRUE(card().copyButton()->isVisible());
    EXPECT_TRUE(card().checkAgainButton()->isVisible());
    EXPECT_TRUE(card().acceptAllButton()->isVisible());
    // The manual clock has not moved during the check, so the time shown is exactly 0.0 s.
    EXPECT_EQ(card().counts()->text(), "8 words · checked in 0.0 s");

    // Paste over the result: the editor with the pasted text, as one being edited.
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", "Привет мир"}}});
    card().tools()->pasteButton()->click();
    settle();
    EXPECT_EQ(card().face(), Face::editor);
    EXPECT_EQ(card().editor()->toPlainText(), QString::fromUtf8("Привет мир"));
    EXPECT_TRUE(desk->editingCorrected());

    card().tools()->clearButton()->click();
    settle();
    EXPECT_EQ(card().face(), Face::editor);
    EXPECT_EQ(card().editor()->toPlainText(), "");
    EXPECT_FALSE(card().tools()->clearButton()->isVisible());
}

// Paste and Clear share the card's corner once there is text, in the editor and over the corrected text: each keeps
// its whole circle and ring. The first text is too short to name its language, so nothing else on the page moves.
TEST_F(CorrectPageTest, EveryRoundButtonIsAWholeTargetWithAWholeRing) {
    show();
    type("Hi");
    {
        SCOPED_TRACE("typed");
        expectWholeRoundButtons(*page);
    }
    check();
    SCOPED_TRACE("checked");
    expectWholeRoundButtons(*page);
}

TEST_F(CorrectPageTest, AFailedCheckShowsItsMessageOverAUsableEditor) {
    show();
    type(mistakes);
    client.enqueue({ScriptedModelClient::Reply::failure(ModelError("The model refused"))});
    card().checkButton()->click();
    finish();
    EXPECT_EQ(card().face(), Face::editor);
    ASSERT_TRUE(card().errorBox());
    EXPECT_TRUE(card().errorBox()->isVisible());
    // Title and message are separate widgets: the first label in the box holds the localized
    // title, and the text found by its name holds the model's own message.
    auto* title = card().errorBox()->findChild<KitLabel*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), state->ui().t()("grammar.failed"));
    auto* message = card().errorBox()->findChild<KitText*>("main.errorMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->document().toPlainText(), "The model refused");
    EXPECT_TRUE(card().editor()->isVisible());
    EXPECT_TRUE(card().checkButton()->isEnabled());
}

TEST_F(CorrectPageTest, ALinkAcceptsItsCorrectionAndAPlainClickEditsOnlyAfterHalfASecond) {
    show();
    check();
    CorrectionsText* text = card().correctedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(linksOf(*text),
              (std::vector<std::string>{"tolvex-fix://accept/0", "tolvex-fix://accept/1", "tolvex-fix://accept/2"}));
    // Accepting 1 turns it into plain text, so its link goes while 0 and 2 keep theirs.
    clickText(linkPoint(*text, "tolvex-fix://accept/1"));
    EXPECT_EQ(desk->decided(), std::set<int>{1});
    EXPECT_EQ(card().face(), Face::result);
    EXPECT_EQ(linksOf(*card().correctedText()),
              (std::vector<std::string>{"tolvex-fix://accept/0", "tolvex-fix://accept/2"}));

    // Plain text, within half a second of the link: no edit.
    manual.advance(400ms);
    clickText({2, 2});
    EXPECT_EQ(card().face(), Face::result);
    // This makes 600 ms since the link, past the half second, so the next plain click edits.
    manual.advance(200ms);
    desk->skip(0);
    settle();
    clickText({2, 2});
    EXPECT_EQ(card().face(), Face::editor);
    // The editor gets the text with the decisions in it: “go” came back with the skip, “ate” was
    // accepted, and the undecided full stop counts as applied.
    EXPECT_EQ(card().editor()->toPlainText(), "She go to school yesterday and ate lunch.");
    EXPECT_EQ(card().counts()->text(), "8 words");
    EXPECT_TRUE(card().checkButton()->isVisible());
}

TEST_F(CorrectPageTest, CopyGivesTheSkippedChangesOldWordingAndMarksItForASecondAndAHalf) {
    show();
    check();
    // The skip goes straight to the desk, and settling lets the card follow before its button is
    // pressed.
    desk->skip(1);
    settle();
    card().copyButton()->click();
    EXPECT_EQ(clipboardText(), "She went to school yesterday and eat lunch.");
    EXPECT_TRUE(card().copied());
    EXPECT_EQ(card().copyButton()->label().title, "Copied");
    // The mark ends by a timer on the manual clock: advancing the clock makes it due, and running
    // the queue lets it fire.
    manual.advance(CopyMark::shownFor);
    ASSERT_TRUE(main->runUntil([&] { return !card().copied(); }));
    EXPECT_EQ(card().copyButton()->label().title, "Copy");
}

TEST_F(CorrectPageTest, AcceptAllInTheBarAcceptsEveryChangeAndGoes) {
    show();
    check();
    // A skip comes first because accept-all has to overrule it as well as take in the undecided
    // changes: “eat” becomes “ate” again, and the text equals the model's answer.
    desk->skip(1);
    settle();
    card().acceptAllButton()->click();
    settle();
    EXPECT_EQ(desk->decided(), (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(desk->skipped().empty());
    EXPECT_FALSE(card().acceptAllButton()->isVisible());
    EXPECT_EQ(card().correctedText()->document().toPlainText().toStdString(), fixed);
}

// No setting is touched here, so the direction has to come from the letters of the text.
TEST_F(CorrectPageTest, AHebrewResultRunsRightToLeft) {
    show();
    check(QString::fromUtf8("שלום עולם יפה"), "שלום עולם יפה מאוד.");
    ASSERT_TRUE(card().correctedText());
    EXPECT_EQ(card().correctedText()->layoutDirection(), Qt::RightToLeft);
}

TEST_F(CorrectPageTest, MarkupAndAddressesInTheAnswerShowAsWrittenAndOnlyOurAnchorsLink) {
    show();
    const std::string answer =
        "<b>x</b><img src=x> <a href=\"https://example.com\">here</a> [site](https://a.b) "
        "https://example.org 😀 ok.";
    // Text and answer differ just in the closing full stop, so there is one correction and the
    // page should make one anchor, however many tags and addresses the text contains.
    check(QString::fromUtf8("<b>x</b><img src=x> <a href=\"https://example.com\">here</a> [site](https://a.b) "
                            "https://example.org 😀 ok"),
          answer);
    // With the changes hidden no correction is marked, so an anchor found now would have come from
    // the markup or the addresses in the answer.
    desk->setShowChanges(false);
    settle();
    EXPECT_EQ(card().correctedText()->document().toPlainText().toStdString(), answer);
    EXPECT_TRUE(linksOf(*card().correctedText()).empty());
    desk->setShowChanges(true);
    settle();
    EXPECT_EQ(linksOf(*card().correctedText()), (std::vector<std::string>{"tolvex-fix://accept/0"}));
}

TEST_F(CorrectPageTest, TheListShowsItsRowsAndFollowsTheDecisions) {
    // togglePanel() flips the state, so it is called just when the panel is closed; show() then
    // builds the page with the panel open.
    if (!state->workspace().panelShown(WorkspacePage::correct)) state->workspace().togglePanel(WorkspacePage::correct);
    show();
    ASSERT_TRUE(page->panel());
    CorrectionsList* list = page->corrections();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->caption(), "Corrections: 0");
    EXPECT_EQ(list->emptyText(), state->ui().t()("ws.correctionsEmpty"));
    EXPECT_FALSE(list->acceptAllChip());

    check();
    // Fetched again after each step, as the list may have been rebuilt and the old pointer would
    // then be left dangling.
    list = page->corrections();
    EXPECT_EQ(list->caption(), "Corrections: 3");
    ASSERT_TRUE(list->acceptAllChip());
    ASSERT_TRUE(list->row(0));
    EXPECT_TRUE(list->row(0)->focusedRow());
    ASSERT_TRUE(list->row(0)->acceptButton());
    list->row(0)->acceptButton()->click();
    settle();
    list = page->corrections();
    // Row 0 is decided now, so the focus has moved to 1, the first row still open.
    EXPECT_TRUE(list->row(1)->focusedRow());
    EXPECT_TRUE(list->row(0)->findChild<AIcon*>("check"));
    list->row(1)->skipButton()->click();
    settle();
    list = page->corrections();
    EXPECT_TRUE(list->row(1)->findChild<AIcon*>("back"));
    EXPECT_EQ(card().correctedText()->document().toPlainText().toStdString(),
              "She went to school yesterday and eat lunch.");
    // The skipped row reopens with a click, focused and marked again in the text.
    QTest::mouseClick(list->row(1), Qt::LeftButton, {}, {4, 4});
    settle();
    list = page->corrections();
    EXPECT_TRUE(list->row(1)->focusedRow());
    // The decision on 0 is the one left: reopening took 1 out of the set, and its link is back in
    // the text beside that of 2, which is still undecided.
    EXPECT_TRUE(desk->decided() == std::set<int>{0});
    EXPECT_EQ(linksOf(*card().correctedText()),
              (std::vector<std::string>{"tolvex-fix://accept/1", "tolvex-fix://accept/2"}));

    // Called through QAbstractButton, whose click() acts like a press by the user.
    static_cast<QAbstractButton*>(list->acceptAllChip())->click();
    settle();
    EXPECT_EQ(desk->decided(), (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(page->corrections()->row(2)->findChild<AIcon*>("check"));

    check(mistakes, mistakes);  // a new text whose answer changes nothing
    check("Nothing to fix here.", "Nothing to fix here.");
    // A finished check that found nothing has its own text, different from the one shown before
    // the first check.
    EXPECT_EQ(page->corrections()->emptyText(), state->ui().t()("grammar.noChanges"));
}

TEST_F(CorrectPageTest, DictatingAfterACheckSwitchesTheCardToTheCorrectedText) {
    show();
    check();
    // Without the closing full stop the dictated word can follow “lunch” directly. The card moves
    // to the editor because the word is added to the corrected wording and not to the old source.
    desk->skip(2);
    desk->insertDictated("today", nullptr);
    settle();
    EXPECT_EQ(card().face(), Face::editor);
    EXPECT_EQ(card().editor()->toPlainText(), "She went to school yesterday and ate lunch today");
}

// The card and the panel paint their kit grounds over the window's, seen where nothing of their content lies.
TEST_F(CorrectPageTest, ThePageLooksRightOffscreen) {
    if (!state->workspace().panelShown(WorkspacePage::correct)) state->workspace().togglePanel(WorkspacePage::correct);
    show({1200, 720});
    check();
    desk->skip(1);
    settle();
    const QImage shot = page->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Saves the picture for a person to look at when the variable names a folder; the checks below
    // don't depend on it.
    if (const char* dir = std::getenv("TOLVEX_SHOT_DIR")) shot.save(QString(dir) + "/correct-page.png");

    const QColor window = kit::resolve(A::bg, page.get());
    const QImage seen = paintedOver(*page, window);
    const QWidget* panel = page->panel();
    ASSERT_TRUE(panel);
    // A kit colour may be translucent, so the expected colour is worked out by laying it over what
    // is behind it: the panel's ground over the window, and its edge line over that ground in
    // turn.
    const QColor panelGround = over(kit::resolve(A::panelBg, panel), window);
    struct Sample {
        const char* name;
        const QWidget* part;
        QPoint at;  // in the part
        QColor expected;
    };
    const std::vector<Sample> samples{
        {"the card beside its text",
         &card(),
         {8, card().height() / 2},
         over(kit::resolve(A::surface, &card()), window)},
        {"the card above its text", &card(), {card().width() / 2, 6}, over(kit::resolve(A::surface, &card()), window)},
        {"the panel's ground", panel, {8, panel->height() / 2}, panelGround},
        {"the panel's edge", panel, {0, panel->height() / 2}, over(kit::resolve(A::line, panel), panelGround)},
    };
    for (const auto& [name, part, at, expected] : samples) {
        SCOPED_TRACE(name);
        // mapTo() needs an ancestor of the part, and a hidden part would leave some other widget's
        // pixels to be compared.
        ASSERT_TRUE(page->isAncestorOf(part) && part->isVisible());
        const QColor colour = seen.pixelColor(part->mapTo(page.get(), at));
        // The tolerance of 3 leaves room for rounding when colours are blended.
        EXPECT_TRUE(near(colour, expected, 3))
            << colour.name().toStdString() << ", not " << expected.name().toStdString();
    }
}

// The style note wraps to as many lines as it needs: the panel gives it the whole height of those lines.
TEST_F(CorrectPageTest, TheStyleNoteGetsTheHeightOfAllItsLines) {
    if (!state->workspace().panelShown(WorkspacePage::correct)) state->workspace().togglePanel(WorkspacePage::correct);
    show();
    // Counts the notes that take more than one line. If none wrapped, the height check in the loop
    // would pass without testing anything, so the count must end above zero.
    int wrapped = 0;
    for (const auto style : {TranslationStyle::direct, TranslationStyle::formal, TranslationStyle::scientific}) {
        desk->setGrammarStyle(style);
        settle();
        ASSERT_TRUE(page->panel());
        const auto* note = page->panel()->findChild<KitLabel*>("ws.gstyleNote");
        ASSERT_TRUE(note);
        SCOPED_TRACE(note->text());
        wrapped += note->heightForWidth(note->width()) > QFontMetrics(note->font()).height();
        // heightForWidth() is what the wrapped text needs at the width it was given; with less,
        // its last line would be cut off.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    }
    EXPECT_GT(wrapped, 0);
}

// The corrected text's scroll bar shows only when the text is taller than the card, and in the skin's dark colours
// under a dark appearance, not the platform's light ones.
TEST_F(CorrectPageTest, TheCorrectedTextsScrollBarShowsOnlyWhenNeededInTheAppearancesColours) {
    // Set before the page exists, so that its widgets are built under the dark appearance.
    ThemeHub::shared().setAppearance(Appearance::dark);
    show();
    check("One line of text", "One line of text.");
    auto* area = page->findChild<QScrollArea*>("main.correctedArea");
    ASSERT_TRUE(area);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    std::string tall;
    // Eighty lines are far taller than the 700-pixel page. The answer repeats them and adds one
    // more, so the result is a tall text with little to mark.
    for (int i = 0; i < 80; ++i) tall += "Line " + std::to_string(i) + " of a long text.\n";
    check(QString::fromStdString(tall), tall + "The end.");
    QApplication::processEvents();
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QImage shot = bar->grab().toImage();
    // Averages the brightness of every pixel in the bar, from 0 for black to 1 for white. A light
    // bar would come out well above the limit of 0.45.
    double lightness = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) lightness += shot.pixelColor(x, y).lightnessF();
    EXPECT_LT(lightness / (shot.width() * shot.height()), 0.45);
}

TEST_F(CorrectPageTest, ThePanelsNoteAndHintFollowTheStyleAndTheAssistantsSwitches) {
    if (!state->workspace().panelShown(WorkspacePage::correct)) state->workspace().togglePanel(WorkspacePage::correct);
    state->settings().save({{"enableGrammarFix", true}, {"enableNextWordPrediction", false}});
    show();
    ASSERT_TRUE(page->panel());
    // Looks the label up on each call, so that a panel rebuilt by a change is read and not the one
    // before it.
    auto note = [&] { return page->panel()->findChild<KitLabel*>("ws.gstyleNote")->text(); };
    EXPECT_EQ(note(), state->ui().t()("ws.gstyleNote.direct"));
    ASSERT_TRUE(page->panel()->findChild<QWidget*>("ws.correctStyle"));
    desk->setGrammarStyle(TranslationStyle::scientific);
    settle();
    EXPECT_EQ(note(), state->ui().t()("ws.gstyleNote.scientific"));
    EXPECT_EQ(state->settings().grammarStyle(), TranslationStyle::scientific);
    // The hint is made again from the other template when a switch changes.
    ASSERT_TRUE(page->panel()->findChild<HowItLooks*>());
    const auto checkOnly = page->panel()->findChild<HowItLooks*>()->items();
    state->settings().save({{"enableNextWordPrediction", true}});
    settle();
    ASSERT_TRUE(page->panel()->findChild<HowItLooks*>());
    // With both switches on the hint uses another template than for checking alone, and a
    // different number of items shows that it was really made again.
    EXPECT_NE(page->panel()->findChild<HowItLooks*>()->items().size(), checkOnly.size());
}

TEST_F(CorrectPageTest, ARowDecidedFromTheKeyboardKeepsTheFocus) {
    if (!state->workspace().panelShown(WorkspacePage::correct)) state->workspace().togglePanel(WorkspacePage::correct);
    show();
    check();
    // Qt gives the keyboard focus to a widget in the active window, so the page is made active
    // first.
    QApplication::setActiveWindow(page.get());
    CorrectionRow* row = page->corrections()->row(2);
    row->setFocus();
    // Space on the row picks it, as a click would; accepting takes a second Space, on the row's
    // own button.
    QTest::keyClick(row, Qt::Key_Space);
    settle();
    EXPECT_EQ(desk->focusedFix(), 2);
    ASSERT_TRUE(page->corrections()->row(2));
    // The focus has to be on the row as it exists now. Had a rebuild dropped it, someone working
    // from the keyboard would lose their place in the list.
    EXPECT_EQ(QApplication::focusWidget(), page->corrections()->row(2));
    QTest::keyClick(page->corrections()->row(2)->acceptButton(), Qt::Key_Space);
    settle();
    EXPECT_EQ(desk->decided(), std::set<int>{2});
}

// However long the checked text, the card marks its changes, the list offers them, and accepting, skipping and
// copying give back all of the text, while the window keeps answering.
TEST_F(CorrectPageTest, ALongCorrectionIsMarkedDecidedAndCopiedWhileTheWindowAnswers) {
    if (!state->workspace().panelShown(WorkspacePage::correct)) state->workspace().togglePanel(WorkspacePage::correct);
    for (const auto& [name, sentences] : longLengths("She went to school yesterday and ate lunch. ")) {
        SCOPED_TRACE(name);
        const std::string text = numbered("She go to school yesterday and eat lunch. ", sentences);
        const std::string answer = numbered("She went to school yesterday and ate lunch. ", sentences);
        // The page is new in each round but the desk stays, so the decisions made on the text
        // before must give way to the new one.
        show();
        type(QString::fromStdString(text));
        const auto run = [&](std::chrono::milliseconds time) { runEventsFor(time, *main); };
        // Measures from here on how long the event loop goes without a turn; the longest gap is
        // compared with the bound at the end of the round.
        EventLoopPing ping;
        client.enqueue({ScriptedModelClient::Reply::answer(answer)});
        card().checkButton()->click();
        // Real time passes here: at most 600 turns of 50 ms, which is 30 seconds, before the
        // ASSERT below gives up.
        for (int turn = 0; turn < 600 && card().face() != Face::result; ++turn) run(50ms);
        ASSERT_EQ(card().face(), Face::result);
        run(300ms);
        QScrollBar* scroll = card().resultArea()->verticalScrollBar();
        // Going to the end brings the far part of the text into view, so the work of showing it is
        // part of the measured time.
        scroll->setValue(scroll->maximum());
        run(200ms);

        CorrectionsList* list = page->corrections();
        ASSERT_TRUE(list);
        const auto focused = desk->focused();
        ASSERT_TRUE(focused);
        // The row in focus is the one the user would decide next, so the list must have built it,
        // with its buttons, however long the list is.
        ASSERT_TRUE(list->row(*focused));
        ASSERT_TRUE(list->row(*focused)->acceptButton());
        list->row(*focused)->acceptButton()->click();
        run(200ms);
        EXPECT_TRUE(desk->decided().contains(*focused));
        card().acceptAllButton()->click();
        run(200ms);
        card().copyButton()->click();
        run(100ms);
        // The sentence ends in a space, so the result may be one byte shorter when that is
        // trimmed. The bound also keeps the next comparison from passing on two texts that were
        // both cut short.
        ASSERT_GE(desk->grammar().result().size(), answer.size() - 1);
        // Compared inside EXPECT_TRUE so that a failure prints a size and not two very long texts.
        EXPECT_TRUE(clipboardText() == desk->grammar().result())
            << "the copy holds " << clipboardText().value_or("").size() << " bytes";

        desk->rowClicked(0);
        // Accept-all has already decided 0, and the skip has to overrule that.
        desk->skip(0);
        run(200ms);
        card().copyButton()->click();
        run(100ms);
        // The expected copy is worked out apart from the page, by comparing the two texts and
        // putting back the old wording of 0 alone.
        EXPECT_TRUE(clipboardText() == CorrectionList::apply(diffTokens(text, desk->grammar().result()), {0}));
        const auto longest = ping.longestStep();
        EXPECT_LT(longest, answeringBound)
            << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    }
}

}  // namespace
}  // namespace tolvex::test
