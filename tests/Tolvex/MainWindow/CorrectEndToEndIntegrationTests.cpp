// The correct page in the app as it starts, with the Tolvex cloud's chat models at a stand-in server on 127.0.0.1
// as the assistant.
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <algorithm>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindow/CorrectCard.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/CorrectPage.hpp"
#include "MainWindow/CorrectionsList.hpp"
#include "MainWindowAppFixture.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/JobStopButton.hpp"
#include "PageKit/TextCardTools.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

// Opens the page through the app's window and reaches its parts by way of the current view, so
// card(), desk() and the helpers built on them need open() first. The chat server answers with
// what a test queues, or with what it sets through respond().
class CorrectEndToEnd : public MainWindowAppFixture {
protected:
    CorrectEndToEnd() {
        // Written before a test opens the window, so that the app finds the history switched on
        // and the cloud as its provider.
        writeConfig({{"historyEnabled", true}, {"apiProvider", "cloud"}, {"assistProvider", "cloud"}});
    }

    CorrectPage& open() {
        openOn(WorkspacePage::correct);
        EXPECT_TRUE(page());
        return *page();
    }
    // Null while there is no view, and also while the view shows another page, since the cast then
    // fails.
    CorrectPage* page() const { return view() ? qobject_cast<CorrectPage*>(view()->content()) : nullptr; }
    CorrectCard& card() const { return *page()->card(); }
    CorrectDesk& desk() const { return view()->correctDesk(); }
    // Takes the way of a user at the keyboard: the editor needs an active window to get the focus,
    // and settling lets the text reach the page before Ctrl+Return asks for the check.
    void checkWithTheKeys(const QString& text) {
        QTextEdit* editor = card().editor();
        QApplication::setActiveWindow(mainWindow->window());
        editor->setFocus();
        editor->setPlainText(text);
        settle();
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    }
    bool running() const { return desk().grammar().isRunning(); }
    // Clicks the link of a correction in the corrected text.
    void clickLink(int id) {
        KitText& text = *card().correctedText();
        const std::string link = CorrectionsText::link(id);
        for (QTextBlock block = text.document().begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().anchorHref().toStdString() != link) continue;
                // Fragment positions count from the start of the document, while the block's
                // layout counts from the start of the block. One character into the link keeps the
                // click off its leading edge.
                const int at = fragment.fragment().position() + 1 - block.position();
                const QTextLine line = block.layout()->lineForTextPosition(at);
                // The line's coordinates are relative to the block, so the block's own place in
                // the document is added to them.
                const QPointF origin = text.document().documentLayout()->blockBoundingRect(block).topLeft();
                QTest::mouseClick(&text, Qt::LeftButton, {},
                                  (origin + QPointF(line.cursorToX(at), line.y() + line.height() / 2)).toPoint());
                settle();
                // The walk has to stop here: accepting a correction changes the text, and the
                // iterators would no longer fit it.
                return;
            }
        ADD_FAILURE() << "no link " << link;
    }
};

TEST_F(CorrectEndToEnd, TwoChangesAcceptedAndSkippedGiveTheMixedTextAndOneEntry) {
    chat.enqueue({FakeChatServer::Answer::text({"I have an apple."})});
    open();
    // Wide enough for the panel beside the card.
    mainWindow->window()->resize(1400, 800);
    settle();
    // togglePanel() would hide a panel that is already open, so it is called just when the panel
    // is closed.
    if (!app().workspace().panelShown(WorkspacePage::correct)) app().workspace().togglePanel(WorkspacePage::correct);
    settle();
    checkWithTheKeys("I has a apple.");
    // The request count is needed beside the running state, which is false before a check begins
    // as well as after it ends.
    ASSERT_TRUE(until([&] { return chats() == 1 && !running(); }));
    ASSERT_EQ(card().face(), CorrectCard::Face::result);
    CorrectionsList* list = page()->corrections();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->caption(), "Corrections: 2");

    clickLink(0);
    // The list is fetched again after the click, since the decision may have rebuilt it together
    // with its rows.
    ASSERT_TRUE(page()->corrections()->row(1));
    ASSERT_TRUE(page()->corrections()->row(1)->skipButton());
    page()->corrections()->row(1)->skipButton()->click();
    settle();
    EXPECT_EQ(card().correctedText()->document().toPlainText(), "I have a apple.");
    card().copyButton()->click();
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), "I have a apple.");

    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::correction);
    EXPECT_EQ(entries[0].source, "I has a apple.");
    EXPECT_EQ(entries[0].result, "I have an apple.");
    EXPECT_FALSE(entries[0].sourceLang);
    EXPECT_FALSE(entries[0].targetLang);
    EXPECT_EQ(entries[0].place, "main");
    EXPECT_NE(chat.chatBodies()[0].dump().find("I has a apple."), std::string::npos);
}

TEST_F(CorrectEndToEnd, AServerFailureShowsItsMessageOverAUsableEditorAndAddsNoEntry) {
    // Every attempt fails: the client tries three times on the real clock.
    chat.respond([](const nlohmann::json&) { return FakeChatServer::Answer::failure(500, "The model is asleep"); });
    open();
    checkWithTheKeys("I has a apple.");
    ASSERT_TRUE(until([&] { return !running() && card().errorBox(); }));
    auto* title = card().errorBox()->findChild<KitLabel*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), app().ui().t()("grammar.failed"));
    auto* message = card().errorBox()->findChild<KitText*>("main.errorMessage");
    ASSERT_TRUE(message);
    // The server's words must appear somewhere in the message, which may hold more around them.
    EXPECT_NE(message->document().toPlainText().toStdString().find("The model is asleep"), std::string::npos);
    EXPECT_EQ(card().face(), CorrectCard::Face::editor);
    EXPECT_TRUE(card().editor()->isVisible());
    EXPECT_TRUE(card().checkButton()->isEnabled());
    EXPECT_TRUE(history().empty());
}

TEST_F(CorrectEndToEnd, AnAnswerEmptyTwiceIsTheCloudClientsOwnFailure) {
    // respond() answers every request alike, so another try gets the same empty text and the check
    // ends in the localized message.
    chat.respond([](const nlohmann::json&) { return FakeChatServer::Answer::text({""}); });
    open();
    checkWithTheKeys("I has a apple.");
    ASSERT_TRUE(until([&] { return !running() && card().errorBox(); }));
    auto* message = card().errorBox()->findChild<KitText*>("main.errorMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->document().toPlainText().toStdString(), app().ui().t()("err.emptyAnswer"));
    EXPECT_TRUE(history().empty());
}

TEST_F(CorrectEndToEnd, StopEndsACheckTheProviderNeverAnswersAndKeepsTheText) {
    // A complete check comes first, so that threads which stay on after a check are already in
    // threadsBefore.
    chat.enqueue({FakeChatServer::Answer::text({"I have an apple."})});
    open();
    checkWithTheKeys("I has a apple.");
    ASSERT_TRUE(until([&] { return !running() && card().face() == CorrectCard::Face::result; }));
    card().tools()->clearButton()->click();
    settle();
    const auto threadsBefore = ownThreads();
    EXPECT_FALSE(card().stopButton()->isVisible()) << "no Stop while nothing runs";

    chat.enqueue({FakeChatServer::Answer::never()});
    checkWithTheKeys("It are late.");
    // The count goes on from the first check, so 2 means that the request which gets no answer has
    // reached the server before Stop is pressed.
    ASSERT_TRUE(until([&] { return chats() == 2; }));
    ASSERT_EQ(card().face(), CorrectCard::Face::busy);
    ASSERT_TRUE(card().stopButton()->isVisible());
    card().stopButton()->click();
    settle();
    EXPECT_FALSE(running());
    EXPECT_FALSE(card().stopButton()->isVisible());
    EXPECT_EQ(card().face(), CorrectCard::Face::editor);
    EXPECT_EQ(card().editor()->toPlainText(), "It are late.");
    EXPECT_TRUE(card().checkButton()->isEnabled());
    EXPECT_FALSE(card().errorBox());
    // Earlier threads may have ended meanwhile, so the running ones need only be a subset of them
    // and not equal. std::ranges::includes needs both ranges sorted. The test waits because a
    // stopped thread takes a moment to finish.
    EXPECT_TRUE(until([&] { return std::ranges::includes(threadsBefore, ownThreads()); }))
        << "a thread of the stopped check still runs";
    EXPECT_EQ(history().size(), 1u);
}

}  // namespace
}  // namespace tolvex::test
