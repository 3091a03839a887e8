// The interpreter's own window on a private X desktop of 1366 × 768 with a window manager (openbox): what only a
// real window manager shows of it. One desktop, window manager and QApplication (on xcb) for the whole run.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterKit/TranscriptRow.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "InterpreterWindow/TranscriptView.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/TestPaths.hpp"
#include "support/qt/OpenboxTestMain.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

// Xlib's macro takes the service's own name for it.
using RunStatus = std::remove_cvref_t<decltype(std::declval<InterpreterService>().status())>;

// The controller over a service that only writes down its calls, its work served by Qt's loop.
class InterpreterWindowDesktop : public ViewFixture {
protected:
    InterpreterWindowDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        controller.defaultsFile = dir / "defaults.ini";
    }
    ~InterpreterWindowDesktop() override {
        if (controller.window()) controller.window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the window and waits until the window manager has it.
    unsigned long shown() {
        controller.show();
        EXPECT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(controller.window()); }));
        serveFor(300ms);  // what the window manager does after the map
        return controller.window()->winId();
    }

    std::vector<unsigned long> desktopOf(unsigned long window) const {
        return display.items(window, "_NET_WM_DESKTOP", XA_CARDINAL);
    }

    XView display;
    InterpreterWindowController controller{*state, *service, *service, service->speech(), service->liveSession()};
};

TEST_F(InterpreterWindowDesktop, OnTopTheWindowIsAboveOnEveryDesktopAndStillInTheTaskbar) {
    const unsigned long window = shown();
    const auto states = display.states(window);
    EXPECT_NE(std::ranges::find(states, "_NET_WM_STATE_ABOVE"), states.end());
    EXPECT_EQ(std::ranges::find(states, "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
    EXPECT_EQ(desktopOf(window), std::vector<unsigned long>{allDesktops});
    EXPECT_EQ(service->calls, std::vector<std::string>{"begin"});
}

TEST_F(InterpreterWindowDesktop, NotOnTopTheWindowIsNormalOnTheCurrentDesktop) {
    state->settings().save({{"interpreterAlwaysOnTop", false}});
    const unsigned long window = shown();
    const auto states = display.states(window);
    EXPECT_EQ(std::ranges::find(states, "_NET_WM_STATE_ABOVE"), states.end());
    EXPECT_EQ(desktopOf(window), std::vector<unsigned long>{static_cast<unsigned long>(display.currentDesktop())});
}

TEST_F(InterpreterWindowDesktop, AMappedWindowGoesOnAndOffTopWithoutHiding) {
    const unsigned long window = shown();
    InterpreterWindowController::applyOnTop(controller.window(), false);
    EXPECT_TRUE(servedUntil([&] {
        const auto states = display.states(window);
        return std::ranges::find(states, "_NET_WM_STATE_ABOVE") == states.end() &&
               desktopOf(window) == std::vector<unsigned long>{static_cast<unsigned long>(display.currentDesktop())};
    }));
    EXPECT_TRUE(controller.window()->isVisible());
    InterpreterWindowController::applyOnTop(controller.window(), true);
    EXPECT_TRUE(servedUntil([&] {
        const auto states = display.states(window);
        return std::ranges::find(states, "_NET_WM_STATE_ABOVE") != states.end() &&
               desktopOf(window) == std::vector<unsigned long>{allDesktops};
    }));
    EXPECT_EQ(controller.window()->winId(), window);
}

TEST_F(InterpreterWindowDesktop, ThePinInTheHeaderTakesTheWindowOffTopWithoutHidingIt) {
    state->links().interpreterWindow.set(&controller);
    const unsigned long window = shown();
    auto* pin = controller.window()->findChild<QAbstractButton*>("interp.pin");
    ASSERT_NE(pin, nullptr);
    pin->click();
    EXPECT_EQ(state->settings().store()["interpreterAlwaysOnTop"], nlohmann::json(false));
    EXPECT_TRUE(servedUntil([&] {
        const auto states = display.states(window);
        return std::ranges::find(states, "_NET_WM_STATE_ABOVE") == states.end() &&
               desktopOf(window) == std::vector<unsigned long>{static_cast<unsigned long>(display.currentDesktop())};
    }));
    EXPECT_TRUE(X11PanelWindow::viewable(controller.window()));
    EXPECT_EQ(controller.window()->winId(), window);
    state->links().interpreterWindow.set(nullptr);
}

TEST_F(InterpreterWindowDesktop, TheWindowManagersCloseEndsTheRun) {
    display.askToClose(shown());
    EXPECT_TRUE(servedUntil([&] { return controller.window() == nullptr; }));
    EXPECT_EQ(service->calls, (std::vector<std::string>{"begin", "stop", "clear"}));
}

// A run of thirty lines with the newest still open and a draft under it, in a window filling the screen's work area; a
// warning under the transcript grows and shrinks, then Stop, which closes the newest line with a long translation:
// each time the newest line stands whole in view.
TEST_F(InterpreterWindowDesktop, TheNewestLineStaysWholeInViewWhenTheWarningChangesAndAfterStop) {
    std::vector<InterpretedSentence> sentences;
    for (int id = 1; id <= 30; ++id)
        sentences.push_back({.id = id,
                             .source = "Satz " + std::to_string(id) + ".",
                             .translation = "Sentence " + std::to_string(id) + ".",
                             .done = id < 30,
                             .joins = {}});
    service->sentences.set(sentences);
    service->draft.set("und dann noch");
    service->setStatus(RunStatus::listening);
    shown();
    controller.window()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    serveFor(300ms);
    const auto* transcript = controller.window()->findChild<TranscriptView*>();
    ASSERT_NE(transcript, nullptr);
    const auto whole = [&](const char* when) {
        const QWidget* viewport = transcript->scrollArea().viewport();
        const QWidget* line = transcript->rows().back();
        const QRect visible(viewport->mapToGlobal(QPoint()), viewport->size());
        const QRect newest(line->mapToGlobal(QPoint()), line->size());
        EXPECT_TRUE(visible.contains(newest)) << when << ": line " << newest.top() << ".." << newest.bottom()
                                              << ", visible " << visible.top() << ".." << visible.bottom();
    };
    whole("listening");

    std::string longWarning;
    for (int i = 0; i < 3; ++i)
        longWarning +=
            "The translation server answers slowly, so the phrases wait for it; the run goes on and every "
            "phrase is translated once the server answers again, or marked when it does not. ";
    for (const std::string& warning : {longWarning, std::string("The server is slow."), longWarning}) {
        service->message.set(warning);
        serveFor(300ms);
        whole(warning.size() > 40 ? "a long warning" : "a short warning");
    }

    // The newest phrase's long translation comes while the run finishes: read, it is too tall for the room under
    // the reading place.
    service->setStatus(RunStatus::finishing);
    for (int i = 0; i < 40; ++i)
        sentences.back().translation += " The plan for next year keeps the budget and adds two more teams.";
    sentences.back().done = true;
    service->sentences.set(sentences);
    serveFor(800ms);
    service->setStatus(RunStatus::idle);
    service->draft.set("");
    service->message.set(std::nullopt);
    serveFor(800ms);
    whole("after Stop");
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_EQ(shot.size(), QSize(1366, 768));
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "interpreter-window-after-stop.png").string())));
}

}  // namespace

}  // namespace tolvex::test
