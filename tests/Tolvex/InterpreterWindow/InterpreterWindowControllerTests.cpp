/*
 * Follows the interpreter's window through its life: placing, opening, presenting, closing and
 * opening again. Opening only builds the window, while showing also begins a run, and closing ends
 * that run, saves the frame and lets the window be deleted. When an opener for the main window is
 * set, show and toggle run it and no window of the controller's own is made. The service notes its
 * calls by name, which lets the tests check both which calls were made and their order.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "InterpreterWindow/InterpreterWindowView.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

class InterpreterWindowTest : public ViewFixture {
protected:
    // Set before the first open, so that frames are read from and written to the test's own
    // directory.
    InterpreterWindowTest() { controller.defaultsFile = dir / "defaults.ini"; }
    // The link may point to a teleprompter local to a test body, which is already destroyed by
    // now; it is cleared before the state goes.
    ~InterpreterWindowTest() override { state->links().teleprompter = nullptr; }

    // Closes the window as its close button does, and lets the closed window go.
    void closeWindow() {
        controller.window()->close();
        // The closed window is deleted later, so its deletion is run here; a following open() then
        // starts without it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Where the window stands (its frame's corner) and its content size.
    QRect frame() const { return {controller.window()->pos(), controller.window()->size()}; }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    InterpreterWindowController controller{*state, *service, *service, service->speech(), service->liveSession()};
};

TEST_F(InterpreterWindowTest, TheFirstWindowIsCentredAndASavedFrameGrowsToTheMinimum) {
    controller.open();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), text("interp.title"));
    // Qt's integer centre of a 535 by 620 rectangle at the origin is (267, 309), so this shift
    // lays the window's centre on that of the available area.
    EXPECT_EQ(frame(), QRect(QPoint(), QSize(535, 620)).translated(available().center() - QPoint(267, 309)));
    EXPECT_EQ(window->minimumSize(), QSize(535, 600));
    closeWindow();

    // The temporary QSettings is destroyed at the end of the statement and writes its file then,
    // so the next open reads this frame. Its origin is kept, while 400 by 500 grows to 535 by 600.
    QSettings(QString::fromStdString(controller.defaultsFile.string()), QSettings::IniFormat)
        .setValue("InterpreterWindow", QRect(40, 50, 400, 500));
    controller.open();
    EXPECT_EQ(frame(), QRect(40, 50, 535, 600));
    // Moves and resizes are kept for the next window.
    controller.window()->resize(600, 640);
    controller.window()->move(60, 70);
    closeWindow();
    controller.open();
    EXPECT_EQ(frame(), QRect(60, 70, 600, 640));
}

TEST_F(InterpreterWindowTest, OpeningTwiceMakesOneWindowAndANewWindowKeepsTheChosenTempo) {
    state->settings().save({{"interpreterTtsRate", 1.5}});
    controller.open();
    QWidget* first = controller.window();
    EXPECT_FALSE(service->speech().adaptiveTempo());
    controller.open();
    EXPECT_EQ(controller.window(), first);
    closeWindow();
    controller.open();
    EXPECT_FALSE(service->speech().adaptiveTempo()) << "a new window keeps the fixed tempo";
    // A fixed tempo answers 1.5 even for an argument as large as 10,000; only the adaptive one may
    // depend on it.
    EXPECT_DOUBLE_EQ(service->speech().rateForNext(10'000), 1.5);
    // A rate of 0 stands for Auto. It is saved before closing, so the next window has to pick it
    // up.
    state->settings().save({{"interpreterTtsRate", 0}});
    closeWindow();
    controller.open();
    EXPECT_TRUE(service->speech().adaptiveTempo()) << "and Auto";
    EXPECT_EQ(std::ranges::count(service->calls, "begin"), 0);  // open alone begins nothing
}

TEST_F(InterpreterWindowTest, TheWindowStaysOnTopUnlessTheSettingIsFalse) {
    struct Row {
        std::optional<nlohmann::json> stored;
        bool onTop;
    };
    // The absent row must come first, because the later rows leave a stored value behind. "yes" is
    // not a boolean and counts as on top.
    for (const Row& row : std::vector<Row>{{std::nullopt, true}, {false, false}, {true, true}, {"yes", true}}) {
        if (row.stored) state->settings().save({{"interpreterAlwaysOnTop", *row.stored}});
        controller.open();
        EXPECT_EQ(controller.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint), row.onTop)
            << (row.stored ? row.stored->dump() : "absent");
        closeWindow();
    }
}

TEST_F(InterpreterWindowTest, ShowOpensAndBeginsOnceThenOnlyPresents) {
    controller.show();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_TRUE(controller.window()->isVisible());
    // Showing a minimized window must restore it without a second "begin".
    controller.window()->showMinimized();
    controller.show();
    EXPECT_FALSE(controller.window()->isMinimized());
    EXPECT_EQ(service->calls, std::vector<std::string>{"begin"});
}

TEST_F(InterpreterWindowTest, WithAnOpenerShowingRunsItAndBeginsOnlyWhenIdleWithoutAnOffer) {
    int opened = 0;
    controller.openInMainWindow = [&] { ++opened; };
    struct Row {
        Status status;
        bool offer;
        bool begins;
    };
    // A run begins only in the first row, idle and with no offer to resume; a session under way or
    // a waiting offer is left alone.
    for (const Row& row : std::vector<Row>{{Status::idle, false, true},
                                           {Status::listening, false, false},
                                           {Status::idle, true, false},
                                           {Status::finishing, false, false}}) {
        service->calls.clear();
        service->setStatus(row.status);
        service->resumeOffer.set(
            row.offer ? std::optional(InterpreterService::ResumeOffer{.id = "s1", .title = "", .updatedAt = ""})
                      : std::nullopt);
        const int before = opened;
        controller.show();
        controller.toggle();  // the same with the opener: nothing is hidden
        // show and toggle each run the opener once, hence two more. In the row that begins, each
        // of them also begins, hence two calls.
        EXPECT_EQ(opened, before + 2);
        EXPECT_EQ(service->calls.size(), row.begins ? 2u : 0u) << int(row.status) << row.offer;
        EXPECT_EQ(controller.window(), nullptr);
        if (row.offer) {
            EXPECT_TRUE(service->resumeOffer());
        }
    }
}

TEST_F(InterpreterWindowTest, ClosingEndsTheRunAndLetsTheWindowGo) {
    TeleprompterController teleprompter(*state, *service, *service, service->speech());
    teleprompter.panel = std::make_unique<QWidget>();
    teleprompter.panel->show();
    state->links().teleprompter = &teleprompter;
    controller.show();
    // Set after the window is shown, so that the return to accessory below can only come from
    // closing.
    TaskbarEntry::setPolicy(TaskbarEntry::Policy::regular);
    closeWindow();
    EXPECT_EQ(teleprompter.panel, nullptr);
    EXPECT_EQ(controller.window(), nullptr);
    // The run is stopped before the transcript is cleared. When sessions are saved, the clearing
    // is left out, as the second half shows.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"begin", "stop", "clear"}));
    EXPECT_EQ(TaskbarEntry::policy(), TaskbarEntry::Policy::accessory);

    // A saved session keeps its transcript; the next show builds a new window.
    state->settings().save({{"interpreterSaveSessions", true}});
    service->calls.clear();
    controller.show();
    ASSERT_NE(controller.window(), nullptr);
    closeWindow();
    EXPECT_EQ(service->calls, (std::vector<std::string>{"begin", "stop"}));
}

}  // namespace
}  // namespace tolvex::test
