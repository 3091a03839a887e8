/*
 * Opens the interpreter page over a test service and reads back which screen it shows, what its
 * header and the sidebar say, and how the listening time counts. A test sets the service's status,
 * sentences, offer or record, and the page is expected to follow without further calls.
 * InterpreterPageTest puts a service on a ManualClock in place of the fixture's own, so seconds
 * pass when a test advances them and ticks arrive when it drains the main queue. Replaced widgets
 * linger until their deferred deletion, so those events are sent before a lookup by name that
 * could still meet an old one.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/EmbeddedHeader.hpp"
#include "InterpreterPage/InterpreterPage.hpp"
#include "InterpreterPage/InterpreterPanel.hpp"
#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterPage/StartScreen.hpp"
#include "Kit/A/AContainers.hpp"
#include "MainWindow/WorkspaceSidebar.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/RightPanel.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/AlertDriver.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Status = InterpreterService::Status;

// The smallest transcript that counts as something heard: one sentence with an id and a
// translation, the other fields left at their defaults.
std::vector<InterpretedSentence> oneSentence() {
    InterpretedSentence sentence;
    sentence.id = 1;
    sentence.translation = "Привет.";
    return {sentence};
}

// An offer with nothing but an id; its presence alone is what the live flag looks at.
InterpreterService::ResumeOffer anOffer() {
    InterpreterService::ResumeOffer offer;
    offer.id = "s1";
    return offer;
}

// The page outlives the change of the link: without a service it shows a plain widget with one
// header of its own, and assigning the service swaps an InterpreterView into the same page.
TEST_F(ViewFixture, TheInterpreterPageTurnsIntoTheEmbeddedViewOnceTheServiceExists) {
    InterpreterPage page(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                         state->links(), state->account());
    EXPECT_TRUE(qobject_cast<QWidget*>(page.shown()));
    EXPECT_EQ(page.shown()->findChildren<PageHeader*>().size(), 1);
    EXPECT_FALSE(qobject_cast<InterpreterView*>(page.shown()));

    state->links().interpreter.assign(service.get());
    auto* view = qobject_cast<InterpreterView*>(page.shown());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->embedded);
    // Cleared while the page and the service are both still there; the page, a local, goes at the
    // end of this scope and the fixture's service after it.
    state->links().interpreter.assign(nullptr);
}

// The sidebar's mark of a live interpreter says when the run hears nothing, in the muted tone.
TEST_F(ViewFixture, TheSidebarSaysWhenTheLiveInterpreterIsMuted) {
    state->links().interpreter.assign(service.get());
    WorkspaceSidebar sidebar(state->ui(), state->settings(), state->records(), state->links(), state->workspace());
    sidebar.show();
    // Reads the look anew at each call. Deferred deletes are sent first so that a replaced item is
    // not found, hidden items are passed over, and a default look stands for no visible item.
    const auto mark = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto* item : sidebar.findChildren<SidebarItem*>("ws.nav.interpreter"))
            if (item->isVisible()) return item->look();
        return SidebarItem::Look{};
    };
    service->setStatus(Status::listening);
    EXPECT_TRUE(mark().live);
    EXPECT_EQ(mark().liveText, text("ws.listening"));
    EXPECT_FALSE(mark().liveMuted);
    // Muting changes the words and the tone but not the mark itself: the run is still live.
    // Finishing, further down, is what ends it.
    service->setInputMuted(true);
    EXPECT_TRUE(mark().live);
    EXPECT_EQ(mark().liveText, text("ws.notListening"));
    EXPECT_TRUE(mark().liveMuted);
    service->setInputMuted(false);
    EXPECT_EQ(mark().liveText, text("ws.listening"));
    EXPECT_FALSE(mark().liveMuted);
    service->setStatus(Status::finishing);
    EXPECT_FALSE(mark().live);
    state->links().interpreter.assign(nullptr);
}

// The page over a service whose time is the test's.
class InterpreterPageTest : public ViewFixture {
protected:
    // The base fixture has already made a service, which this one replaces; the clock as its last
    // argument is the difference that matters. The link is assigned afterwards, so it refers to
    // the new service.
    InterpreterPageTest() {
        service =
            std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                          state->shared(), state->links(), std::make_shared<StandInRecorder>(), time);
        state->links().interpreter.assign(service.get());
    }
    // The order matters: the page goes while its service and the link still stand, then the link
    // is cleared, then the widgets still waiting for deletion go before the base fixture takes
    // down the state.
    ~InterpreterPageTest() override {
        page.reset();
        state->links().interpreter.assign(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds a new page over whatever state the service is in now and drops the one before. The
    // width of 1200 is what the panel test adds up to.
    InterpreterPage& open() {
        page = std::make_unique<InterpreterPage>(state->ui(), state->settings(), state->models(), state->records(),
                                                 state->workspace(), state->links(), state->account());
        page->resize(1200, 780);
        return *page;
    }
    // Unchecked cast: it holds after open() and while the link has a service, since without one
    // the page shows another widget.
    InterpreterView& view() const { return *static_cast<InterpreterView*>(page->shown()); }
    // The listening pill's time; empty without the pill.
    std::string pillTime() const {
        // The time is what follows the last space, so a text ending in " 1:15" gives "1:15".
        // Without a space rfind gives npos, adding 1 wraps to 0 and the whole text comes back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto* pill = page->header()->findChild<APill*>();
        if (!pill) return {};
        const std::string& text = pill->text();
        return text.substr(text.rfind(' ') + 1);
    }
    // One second of the service's clock, once the page's tick sleeps on it, and the main queue after it.
    void second() {
        // The clock may move only once the tick is asleep on it; advanced earlier, the second
        // would pass with nobody to wake. Call this only while the page is listening, as outside
        // it there is no sleeper to wait for.
        time.waitForSleepers(1);
        time.advance(1s);
        // The tick is posted once the woken thread has run: it then sleeps again.
        time.waitForSleepers(1);
        // The woken tick has merely posted its work; the view's clock and the pill change when the
        // main queue runs it.
        main->drain();
    }

    ManualClock time;
    std::unique_ptr<InterpreterPage> page;
};

TEST_F(InterpreterPageTest, TheLiveFlagChoosesTheLiveScreenOverTheStartScreen) {
    struct Case {
        const char* name;
        Status status;
        bool sentences;
        bool offer;
        bool live;
    };
    // Idle with nothing to show is the one case that is not live: a status of starting or error, a
    // sentence or an offer is enough by itself.
    for (const Case& c : {
             Case{"idle and empty", Status::idle, false, false, false},
             Case{"starting", Status::starting, false, false, true},
             Case{"stopped with sentences", Status::idle, true, false, true},
             Case{"an offer", Status::idle, false, true, true},
             Case{"an error", Status::error, false, false, true},
         }) {
        SCOPED_TRACE(c.name);
        // All three inputs are set in each round, so nothing is left over from the row before: the
        // offer of the fourth case is gone when the error is tried.
        service->setStatus(c.status);
        service->sentences.set(c.sentences ? oneSentence() : std::vector<InterpretedSentence>{});
        service->resumeOffer.set(c.offer ? std::optional(anOffer()) : std::nullopt);
        EXPECT_EQ(InterpreterPage::live(*service), c.live);
        // A new page for each row tests the choice made while building; the next test covers
        // changes under an open page.
        open();
        EXPECT_EQ(qobject_cast<LiveScreen*>(page->main()) != nullptr, c.live);
        EXPECT_EQ(qobject_cast<StartScreen*>(page->main()) != nullptr, !c.live);
        EXPECT_EQ(page->header()->live(), c.live);
    }
}

TEST_F(InterpreterPageTest, TheScreenFollowsTheServiceWhileThePageShows) {
    open();
    ASSERT_TRUE(qobject_cast<StartScreen*>(page->main()));
    service->setStatus(Status::starting);
    EXPECT_TRUE(qobject_cast<LiveScreen*>(page->main())) << "before anything is heard";
    service->sentences.set(oneSentence());
    service->setStatus(Status::idle);
    EXPECT_TRUE(qobject_cast<LiveScreen*>(page->main())) << "a stop keeps what was heard on screen";
    // The run went from starting straight to idle and never listened, so there is no start time.
    EXPECT_FALSE(service->listeningSince());

    // Back in an error empties the transcript; the page stays live until the status changes.
    service->setStatus(Status::error);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page->header()->findChild<QAbstractButton*>("interp.back")->click();
    // Back asks the service to clear and does no more; the test's service notes the call, and the
    // test empties the sentences itself below.
    EXPECT_EQ(service->calls, std::vector<std::string>{"clear"});
    service->sentences.set({});
    EXPECT_TRUE(qobject_cast<LiveScreen*>(page->main()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page->header()->findChild<QAbstractButton*>("interp.back"));
    // With no sentences and no offer, the error was the last thing that kept the page live, so
    // idle brings the start screen back.
    service->setStatus(Status::idle);
    EXPECT_TRUE(qobject_cast<StartScreen*>(page->main()));
}

// A keyboard user who presses Begin keeps the keyboard on the page that the live screen replaces it with: on its
// first control, not in nowhere.
TEST_F(InterpreterPageTest, TheKeyboardStaysOnThePageWhenItsBodyIsBuiltAnew) {
    QWidget window;
    auto* others = new QLineEdit(&window);  // the main window's other controls, before the page
    open();
    page->setParent(&window);
    page->move(0, 30);
    window.resize(1200, 810);
    window.show();
    // A widget has the focus only in the active window; without this the check of hasFocus() below
    // could not hold.
    QApplication::setActiveWindow(&window);
    auto* begin = page->main()->findChild<QAbstractButton*>("interp.start");
    ASSERT_TRUE(begin);
    begin->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(begin->hasFocus());
    service->setStatus(Status::starting);
    // The old body with its Begin button goes here. The focus is read after that, when it has had
    // its chance to get lost or to land on the other field.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_NE(focused, others);
    EXPECT_TRUE(page->main()->isAncestorOf(focused)) << focused->metaObject()->className();
    // The page belongs to the unique_ptr, but a child is also deleted by its parent. Taken out of
    // the window here, it is not deleted twice when the window goes.
    page->setParent(nullptr);
}

// A main window closed and opened again during a run builds a new page: it reads the run's time and counts on.
TEST_F(InterpreterPageTest, APageOpenedDuringARunCountsOnFromTheRunsStart) {
    // The run begins before there is a page, so the time can come only from the service's start:
    // 75 seconds later the first pill says 1:15.
    service->setStatus(Status::starting);
    service->setStatus(Status::listening);
    time.advance(75s);
    open();
    EXPECT_EQ(pillTime(), "1:15");
    second();
    second();
    EXPECT_EQ(view().clock, time.date()) << "the clock ticks";
    EXPECT_EQ(pillTime(), "1:17");

    // A page of a run that is finishing shows no time; back to listening, the new page counts from the same start.
    page.reset();
    // 77 seconds have passed by now. The page opened in the error state sees 10 more, and the pill
    // says 1:27 because the error did not reset the start.
    service->setStatus(Status::error);
    time.advance(10s);
    open();
    service->setStatus(Status::listening);
    EXPECT_EQ(pillTime(), "1:27");
}

TEST_F(InterpreterPageTest, TheTimeCountsFromTheFirstStartAndStandsStillOutsideListening) {
    open();
    service->setStatus(Status::starting);
    time.advance(10s);
    // Taken after the 10 seconds of starting, which therefore do not count: the pill begins at
    // 0:00.
    const auto start = time.date();
    service->setStatus(Status::listening);
    EXPECT_EQ(service->listeningSince(), start);
    EXPECT_EQ(pillTime(), "0:00");
    for (int i = 0; i < 3; ++i) second();
    EXPECT_EQ(pillTime(), "0:03");

    // An error keeps the start; meanwhile nothing ticks, not even a tick already on its way.
    time.waitForSleepers(1);
    time.advance(1s);
    time.waitForSleepers(1);
    // Three seconds are on the view and the fourth tick waits in the main queue undrained, so this
    // is the start plus 3 seconds although the clock is at 4.
    const auto stood = view().clock;
    service->setStatus(Status::error);
    // Read without waiting: the sleep has to end within setStatus itself.
    EXPECT_EQ(time.sleeperCount(), 0u);
    main->drain();
    EXPECT_EQ(view().clock, stood);
    time.advance(5s);
    main->drain();
    EXPECT_EQ(view().clock, stood);
    service->setStatus(Status::listening);
    EXPECT_EQ(service->listeningSince(), start);
    // 3 seconds shown, 1 whose tick was dropped and 5 in the error make 9: the time is the
    // distance from the start, not a count of ticks.
    EXPECT_EQ(pillTime(), "0:09");
    second();
    EXPECT_EQ(pillTime(), "0:10");

    service->setStatus(Status::finishing);
    EXPECT_EQ(time.sleeperCount(), 0u);
    time.advance(60s);
    main->drain();
    // The minute spent finishing does not reach the view, which stays at the last tick while
    // listening.
    EXPECT_EQ(view().clock, start + 10s);
    service->setStatus(Status::idle);
    EXPECT_FALSE(service->listeningSince());
    service->setStatus(Status::listening);
    EXPECT_EQ(service->listeningSince(), time.date()) << "a new start after idle";
}

TEST_F(InterpreterPageTest, HidingThePanelGivesItsWidthToTheMainArea) {
    if (!state->workspace().panelShown(WorkspacePage::interpreter))
        state->workspace().togglePanel(WorkspacePage::interpreter);
    open().show();
    ASSERT_TRUE(page->panel());
    EXPECT_TRUE(page->panel()->findChild<InterpreterPanel*>());
    EXPECT_EQ(page->panel()->width(), RightPanel::panelWidth);
    // The panel takes its width out of the page's 1200; the two checks at the end prove that the
    // main area gets exactly that much back.
    const int narrow = page->main()->width();

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page->header()->findChild<QAbstractButton*>("ws.panelToggle")->click();
    EXPECT_FALSE(page->panel());
    // The new widths come with the layout's posted events, so these have to run before the main
    // area is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->main()->width(), narrow + RightPanel::panelWidth);
    EXPECT_EQ(page->main()->width(), 1200);
}

TEST_F(InterpreterPageTest, TheBodyIsBuiltAgainForANewSkin) {
    open();
    // Kept for its address alone: after the skin changes the old header is on its way out and must
    // not be used.
    const auto* before = page->header();
    state->ui().skin.set(state->ui().skin() == Skin::aurora ? Skin::graphite : Skin::aurora);
    EXPECT_NE(page->header(), before);
}

TEST_F(InterpreterPageTest, TheRenameSavesATrimmedNameOfTheSessionOnScreenAndNothingElse) {
    struct Case {
        const char* name;
        std::string typed;
        bool sessionAtSave;
        std::vector<std::string> calls;
    };
    for (const Case& c : {
             Case{"a name with blanks around", "  Talk  ", true, {"renameSession s1 Talk"}},
             Case{"a blank name", " \t ", true, {}},
             Case{"no session on screen any more", "Talk", false, {}},
         }) {
        SCOPED_TRACE(c.name);
        // The rows share one service, so the calls of the row before would otherwise count here.
        service->calls.clear();
        service->sentences.set(oneSentence());
        InterpreterSession session;
        session.id = "s1";
        session.title = "Old";
        service->record.set(session);
        open().show();
        bool asked = false;
        // Set up before the click that opens the prompt. It captures locals by reference, which is
        // sound because the wait below does not end well until it has run.
        whenAlertShown([&](DialogPanel& panel) {
            asked = true;
            EXPECT_EQ(panel.alert()->messageText, text("ws.renameSession"));
            auto* field = panel.findChild<QLineEdit*>("dialog.field");
            EXPECT_EQ(field->text().toStdString(), "Old");
            field->selectAll();
            field->insert(QString::fromStdString(c.typed));
            // The session leaves the screen while the prompt is open; the name is then saved
            // nowhere, so the session is looked up at the save and not when the prompt opens.
            if (!c.sessionAtSave) service->record.set(std::nullopt);
            panel.findChild<QAbstractButton*>("dialog.button.0")->click();
            // A blank name does not close the prompt: it is cancelled.
            if (panel.isVisible()) panel.findChild<QAbstractButton*>("dialog.button.1")->click();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page->header()->findChild<QAbstractButton*>("interp.rename")->click();
        // Both conditions are needed: renaming is also false before the prompt has come up, and
        // asked alone would not wait for the answer to be handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !view().renaming; }));
        EXPECT_EQ(service->calls, c.calls);
    }
}

}  // namespace
}  // namespace tolvex::test
