// The interpreter's own window on a private X desktop of 1366 × 768 with a window manager (openbox): what only a
// real window manager shows of it. One desktop, window manager and QApplication (on xcb) for the whole run.
#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/qt/OpenboxTestMain.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

constexpr unsigned long allDesktops = 0xFFFFFFFF;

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
    InterpreterWindowController controller{*state, *service};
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
    state->save({{"interpreterAlwaysOnTop", false}});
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
    state->setInterpreterWindow(&controller);
    const unsigned long window = shown();
    auto* pin = controller.window()->findChild<QAbstractButton*>("interp.pin");
    ASSERT_NE(pin, nullptr);
    pin->click();
    EXPECT_EQ(state->settings()["interpreterAlwaysOnTop"], nlohmann::json(false));
    EXPECT_TRUE(servedUntil([&] {
        const auto states = display.states(window);
        return std::ranges::find(states, "_NET_WM_STATE_ABOVE") == states.end() &&
               desktopOf(window) == std::vector<unsigned long>{static_cast<unsigned long>(display.currentDesktop())};
    }));
    EXPECT_TRUE(X11PanelWindow::viewable(controller.window()));
    EXPECT_EQ(controller.window()->winId(), window);
    state->setInterpreterWindow(nullptr);
}

TEST_F(InterpreterWindowDesktop, TheWindowManagersCloseEndsTheRun) {
    display.askToClose(shown());
    EXPECT_TRUE(servedUntil([&] { return controller.window() == nullptr; }));
    EXPECT_EQ(service->calls, (std::vector<std::string>{"begin", "stop", "clear"}));
}

}  // namespace

}  // namespace tolvex::test
