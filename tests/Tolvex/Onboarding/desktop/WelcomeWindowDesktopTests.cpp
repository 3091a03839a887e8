// The welcome window on a private laptop-sized desktop (1366 x 768) with a window manager (openbox), which frames
// and places it: what only a real display shows. One desktop, window manager and QApplication (on xcb) for the
// whole run.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Kit/A/AAlert.hpp"
#include "Tolvex/Onboarding/WelcomeFixture.hpp"
#include "support/qt/OpenboxDesktop.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

constexpr ScreenSize laptop{.width = 1366, .height = 768};
const QRect laptopScreen(0, 0, laptop.width, laptop.height);

std::string described(const QRect& rect) {
    std::ostringstream text;
    text << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    return text.str();
}

class WelcomeOnTheDesktop : public WelcomeFixture {
protected:
    // Opens the window at `step`, with the hybrid mode chosen, and waits until openbox manages it, has framed it and
    // has given it the focus, and Qt knows the frame.
    QWidget* openFramed(WelcomeStep step) {
        open(WelcomeMode::hybrid, step);
        QWidget* window = controller->window();
        const auto id = window->winId();
        EXPECT_TRUE(pump([&] {
            return display.stackingIndex(id) >= 0 && display.items(id, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() == 4 &&
                   display.inputFocus() == id && window->frameGeometry() != window->geometry();
        })) << "managed "
            << (display.stackingIndex(id) >= 0) << ", focused " << (display.inputFocus() == id) << ", frame "
            << described(window->frameGeometry());
        return window;
    }

    // The step's main button once it is shown: a step builds its footer again as its downloads go on, and the new
    // one shows at the next turn of the event loop.
    QAbstractButton* shownMainButton(WelcomeStep step) {
        const std::string name = step == WelcomeStep::finish ? "welcome.openApp" : "welcome.continue";
        QAbstractButton* button = nullptr;
        EXPECT_TRUE(pump([&] {
            button = find<QAbstractButton>(name);
            return button && button->isVisible();
        })) << name
            << " is not shown";
        return button;
    }

    // The alert panel on screen; none while there is none.
    static DialogPanel* shownPanel() {
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<DialogPanel*>(widget);
            if (panel && panel->isVisible() && panel->alert()) return panel;
        }
        return nullptr;
    }

    XView display;
};

TEST_F(WelcomeOnTheDesktop, EveryStepsMainButtonIsOnTheScreenAndReturnTakesIt) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), laptopScreen);
    serveAll();
    for (const auto step : welcomeSteps) {
        SCOPED_TRACE(std::string("step ") + std::string(rawValue(step)));
        QWidget* window = openFramed(step);
        auto* main = shownMainButton(step);
        ASSERT_NE(main, nullptr);
        const QRect button(main->mapToGlobal(QPoint(0, 0)), main->size());
        EXPECT_TRUE(laptopScreen.contains(button)) << "button " << described(button);
        EXPECT_TRUE(window->geometry().contains(button))
            << "button " << described(button) << ", window " << described(window->geometry());

        // Return reaches the window through the window manager's focus and takes the main button's way.
        order.clear();
        display.type(XK_Return);
        if (step == WelcomeStep::finish) {
            EXPECT_TRUE(pump([&] { return controller->window() == nullptr; }));
            EXPECT_EQ(order, (std::vector<std::string>{"mainWindow", "closed"}));
        } else {
            const auto next = static_cast<WelcomeStep>(static_cast<int>(step) + 1);
            EXPECT_TRUE(pump([&] { return flow().step() == next; })) << rawValue(flow().step());
            controller->window()->close();
            settle();
        }
    }
}

TEST_F(WelcomeOnTheDesktop, TheWindowWithItsFrameIsOnTheScreen) {
    QWidget* window = openFramed(WelcomeStep::mode);
    EXPECT_TRUE(laptopScreen.contains(window->frameGeometry()))
        << "frame " << described(window->frameGeometry()) << ", window " << described(window->geometry());
}

// The window manager's close button before the end asks whether to finish later: staying keeps the window as it
// was, finishing later closes it with the flow still due. Once the flow is done, the button closes at once.
TEST_F(WelcomeOnTheDesktop, TheCloseButtonBeforeTheEndAsksWhetherToFinishLater) {
    QWidget* window = openFramed(WelcomeStep::languages);
    const auto id = window->winId();
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "finish later" : "stay");
        display.askToClose(id);
        DialogPanel* panel = nullptr;
        ASSERT_TRUE(pump([&] { return (panel = shownPanel()) != nullptr; })) << "no question";
        EXPECT_EQ(panel->alert()->messageText, state->ui().t()("welcome.later.title"));
        // A second press while the question is open asks nothing more.
        display.askToClose(id);
        settle();
        EXPECT_EQ(shownPanel(), panel);
        EXPECT_EQ(controller->window(), window);
        panel->findChild<QAbstractButton*>(QString("dialog.button.%1").arg(later ? 0 : 1))->click();
        if (!later) {
            EXPECT_TRUE(pump([&] { return shownPanel() == nullptr; }));
            EXPECT_EQ(controller->window(), window);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(flow().step(), WelcomeStep::languages);
            continue;
        }
        EXPECT_TRUE(pump([&] { return controller->window() == nullptr; }));
        EXPECT_TRUE(pump([&] { return order == std::vector<std::string>{"closed"}; }));
        EXPECT_FALSE(config().contains("welcomeDone")) << config().dump();
        EXPECT_TRUE(controller->isDue());
    }

    state->settings().save({{"welcomeDone", true}});
    const auto again = openFramed(WelcomeStep::mode)->winId();
    display.askToClose(again);
    EXPECT_TRUE(pump([&] { return controller->window() == nullptr; }));
    EXPECT_EQ(shownPanel(), nullptr);
}

}  // namespace

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new tolvex::test::OpenboxDesktop(tolvex::test::laptop));
    return RUN_ALL_TESTS();
}
