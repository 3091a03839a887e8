/*
 * Runs the main view over a real app state and follows what reaches its pages from outside:
 * opening texts, history entries, dictations, the trust in the desktop and the dictation service.
 * Tests put these into the state's records, workspace or links, let the main queue and Qt's events
 * run, and then read the desks and the page on show. The desks belong to the view and keep their
 * texts while pages change; the draft in the records outlives the view itself. Model answers come
 * from one scripted client, whose call count shows whether anything was asked.
 */
#include <QApplication>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "Dictation/DictationService.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "MainWindow/CorrectCard.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/CorrectPage.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SourcePane.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/AccessBanners.hpp"
#include "PageKit/TrustWatch.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/ScriptedModelClient.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

// The main view's translate page over a real app state whose translator answers from a scripted client.
class MainViewTranslateTest : public AppStateFixture {
protected:
    // Sets the client before any view exists, because a view with an opening text asks the model
    // at once. History is switched on for the test that counts the entries a translation leaves.
    MainViewTranslateTest() {
        resetKit();
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
        state->settings().save({{"historyEnabled", true}});
    }
    ~MainViewTranslateTest() override { resetKit(); }

    // Makes a view the way a window would, with two callbacks replaced: opening the settings does
    // nothing, and a request for trust adds to trustRequests. The view works on parts of the
    // fixture's state, so a test must let it go before the state; a local variable does that.
    std::unique_ptr<MainView> shownView(MainView::Opening opening = {}) {
        auto view = std::make_unique<MainView>(
            state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
            MainWindowPages::ofView(*state), [](SettingsTab) {}, std::move(opening), [this] { ++trustRequests; });
        view->resize(1200, 780);
        view->show();
        QApplication::processEvents();
        return view;
    }
    // Null while another page is on show, which is how the tests tell the pages apart. For the
    // same reason editor() may be called only while the translate page shows.
    static TranslatePage* translatePage(const MainView& view) { return qobject_cast<TranslatePage*>(view.content()); }
    static QTextEdit* editor(const MainView& view) { return translatePage(view)->sourcePane()->editor(); }
    // Work queued for the main thread runs first, so that the Qt events it posts are handled in
    // the same call.
    void settle() {
        main->drain();
        QApplication::processEvents();
    }

    std::unique_ptr<CountingState> state = make();
    ScriptedModelClient client{"Hallo Welt"};
    int trustRequests = 0;
};

TEST_F(MainViewTranslateTest, TheTranslatePageKeepsItsTextsWhilePagesComeAndGo) {
    auto view = shownView();
    ASSERT_TRUE(translatePage(*view));
    editor(*view)->setPlainText("Привет, мир");
    state->workspace().go(WorkspacePage::dictation);
    QApplication::processEvents();
    EXPECT_FALSE(translatePage(*view));
    state->workspace().go(WorkspacePage::translate);
    QApplication::processEvents();
    ASSERT_TRUE(translatePage(*view));
    EXPECT_EQ(editor(*view)->toPlainText(), QString::fromUtf8("Привет, мир"));
    EXPECT_EQ(state->records().mainDraft.source, "Привет, мир");
    EXPECT_TRUE(client.calls().empty());
}

TEST_F(MainViewTranslateTest, AWindowOpenedWithATextTranslatesItAtOnce) {
    auto view = shownView({"Доброе утро", std::string("de"), ""});
    // A session that has not started is not running either, so this wait alone proves little; the
    // call count below shows that the translation took place.
    ASSERT_TRUE(main->runUntil([&] { return !view->translateDesk().session().isRunning(); }));
    ASSERT_EQ(client.calls().size(), 1u);
    EXPECT_EQ(client.calls()[0].translation->text, "Доброе утро");
    EXPECT_EQ(client.calls()[0].translation->targetLang, "de");
    EXPECT_EQ(view->translateDesk().session().result(), "Hallo Welt");
    ASSERT_EQ(state->records().history().entries(365).size(), 1u);

    // A new window over the finished draft shows both and asks nothing.
    view.reset();
    auto again = shownView();
    // Gives a translation started by mistake the time to reach the client before the calls are
    // counted.
    settle();
    EXPECT_EQ(again->translateDesk().source(), "Доброе утро");
    EXPECT_EQ(again->translateDesk().session().result(), "Hallo Welt");
    EXPECT_EQ(client.calls().size(), 1u);
}

TEST_F(MainViewTranslateTest, AnOpenedEntryFillsThePage) {
    auto view = shownView();
    state->workspace().setOpenEntry(HistoryEntry{
        .kind = HistoryEntry::Kind::translation, .source = "Good night", .result = "Gute Nacht", .targetLang = "de"});
    QApplication::processEvents();
    // The view takes the entry and clears it, so that the same entry is not opened a second time.
    EXPECT_FALSE(state->workspace().openEntry());
    EXPECT_EQ(editor(*view)->toPlainText(), "Good night");
    EXPECT_EQ(view->translateDesk().targetLang(), "de");
    EXPECT_TRUE(client.calls().empty());
}

TEST_F(MainViewTranslateTest, DictatedTextGoesToTheCaretOfTheFocusedEditor) {
    auto view = shownView();
    view->activateWindow();
    QTextEdit& source = *editor(*view);
    source.setPlainText("Hello");
    source.setFocus();
    QTextCursor start = source.textCursor();
    start.setPosition(0);
    source.setTextCursor(start);
    // A dictation arrives as a new value with the next id; the view picks it up once the queue has
    // run.
    state->records().dictated.set({state->records().dictated().id + 1, "world"});
    settle();
    // The caret stood at 0, so "world" goes in front, with a space added before "Hello". The caret
    // ends at 5, right after the word and before that space.
    EXPECT_EQ(source.toPlainText(), "world Hello");
    EXPECT_EQ(source.textCursor().position(), 5);

    // On another page the text goes to the end of the source.
    state->workspace().go(WorkspacePage::sessions);
    QApplication::processEvents();
    state->records().dictated.set({state->records().dictated().id + 1, "again"});
    settle();
    EXPECT_EQ(view->translateDesk().source(), "world Hello again");
}

TEST_F(MainViewTranslateTest, TheBannersFollowTheWindowsTrustWatch) {
    // The trust check is one function shared by the whole process, so the test keeps the old one
    // and puts it back at the end.
    const auto before = TextSystem::system.isTrusted;
    // Static, so that the lambda below can read it without capturing anything.
    static std::atomic<bool> trusted = false;
    TextSystem::system.isTrusted = [] { return trusted.load(); };
    auto view = shownView();
    AccessBanners& banners = *translatePage(*view)->banners();
    EXPECT_TRUE(banners.warning()->isVisible());
    // The grant asks the desktop, reads the trust again at once and shows no confirmation.
    trusted = true;
    banners.grantButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(trustRequests, 1);
    EXPECT_TRUE(view->trustWatch().trusted());
    EXPECT_FALSE(banners.warning()->isVisible());
    EXPECT_FALSE(banners.confirmation()->isVisible());
    // The view and its trust watch go first, while the test's own check is still in place.
    view.reset();
    TextSystem::system.isTrusted = before;
}

TEST_F(MainViewTranslateTest, TheMicButtonComesAndGoesWithTheDictationService) {
    auto view = shownView();
    EXPECT_FALSE(translatePage(*view)->sourcePane()->micButton());
    auto service = std::make_unique<DictationService>(state->ui(), state->settings(), state->models(), state->records(),
                                                      state->links(), state->shared(), nullptr);
    state->links().dictation.assign(service.get());
    QApplication::processEvents();
    ASSERT_TRUE(translatePage(*view)->sourcePane()->micButton());
    // The link is cleared before the service is destroyed, so that the page can drop its mic
    // button and let go of the service while it still exists.
    state->links().dictation.assign(nullptr);
    service.reset();
    state->settings().save({{"dictationEnabled", true}});  // nothing of the old page listens any more
    QApplication::processEvents();
    EXPECT_FALSE(translatePage(*view)->sourcePane()->micButton());
}

// The correct page in the same slot: the main view hands it the window's text to correct, correction entries and
// the dictations made while it shows.
TEST_F(MainViewTranslateTest, TheCorrectSlotTakesItsOpeningEntriesAndDictations) {
    // Cloud access is shared by the process and is cleared again at the end. It is set before the
    // view is made, as is the scripted answer, because the opening text is checked straight away.
    CloudAccess::set("http://127.0.0.1:9", "pass");
    state->settings().save({{"assistProvider", "cloud"}});
    client.enqueue({ScriptedModelClient::Reply::answer("I have an apple.")});
    auto view = shownView({.initialGrammar = "I has a apple."});
    auto* page = qobject_cast<CorrectPage*>(view->content());
    ASSERT_TRUE(page);
    // The check needs both the main queue, which runUntil() runs, and Qt's events, which the
    // condition handles itself.
    ASSERT_TRUE(main->runUntil([&] {
        QApplication::processEvents();
        return !view->correctDesk().grammar().isRunning();
    }));
    settle();
    EXPECT_EQ(page->card()->face(), CorrectCard::Face::result);
    // Two corrections: "has" becomes "have" and "a" becomes "an".
    EXPECT_EQ(view->correctDesk().corrections().size(), 2u);

    state->records().dictated.set({state->records().dictated().id + 1, "today"});
    settle();
    // The dictation follows the corrected text, not the one the window opened with, and leaves the
    // translate desk empty.
    EXPECT_EQ(view->correctDesk().grammarSource(), "I have an apple. today");
    EXPECT_EQ(view->translateDesk().source(), "");

    state->workspace().setOpenEntry(
        HistoryEntry{.kind = HistoryEntry::Kind::correction, .source = "one two", .result = "one, two"});
    settle();
    EXPECT_EQ(view->correctDesk().checkedText(), "one two");
    EXPECT_FALSE(state->workspace().openEntry());
    CloudAccess::set("", std::nullopt);
}

TEST_F(MainViewTranslateTest, TheSnapshotSwitchAcceptsTheFirstCorrectionOfTheOpeningCheck) {
    CloudAccess::set("http://127.0.0.1:9", "pass");
    state->settings().save({{"assistProvider", "cloud"}});
    // In place before the view is made and until the test ends, so the switch is on for the view's
    // whole life.
    const ScopedDebugEnvironment snapshot{{"TOLVEX_SNAPSHOT_ACCEPT", "1"}};
    client.enqueue({ScriptedModelClient::Reply::answer("I have an apple.")});
    auto view = shownView({.initialGrammar = "I has a apple."});
    // The switch looks every 0.2 s on the real clock; the wait is for what it does.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends at the first decision or at the limit, so a switch that does nothing fails the checks
    // below instead of hanging the test.
    while (view->correctDesk().decided().empty() && std::chrono::steady_clock::now() < limit) {
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Index 0 is the first of the two corrections; the second stays undecided. The empty skipped
    // set shows that the first was accepted, not passed over.
    EXPECT_EQ(view->correctDesk().decided(), std::set<int>{0});
    EXPECT_TRUE(view->correctDesk().skipped().empty());
    CloudAccess::set("", std::nullopt);
}

}  // namespace
}  // namespace tolvex::test
