// The dictation pill on a private X desktop with a window manager (openbox) and another application in front: what
// only a real display shows. One desktop, window manager and QApplication (on xcb) for the whole run.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Dictation/DictationOverlayView.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/TextApp.hpp"
#include "support/qt/OpenboxDesktop.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

OpenboxDesktop* openbox = nullptr;  // made in main

// The service's pill over the test application, which has the focus; the service's work is served by Qt's loop.
class PillDesktop : public DictationFixture {
protected:
    PillDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        overlay = std::make_unique<DictationOverlay>(state->ui(), state->settings(), *service);
        app = std::make_unique<TextApp>(
            openbox->desktop(), std::vector<std::string>{"--field", "line", "--text", "Привет", "--cursor", "6"});
        EXPECT_TRUE(servedUntil([&] { return display.inputFocus() == app->window(); })) << app->log();
    }
    ~PillDesktop() override {
        overlay.reset();
        app.reset();
    }

    void startRecording() {
        service->toggle(std::nullopt);
        ASSERT_TRUE(servedUntil([&] {
            return service->phase() == DictationService::Phase::recording && overlay->panel() &&
                   X11PanelWindow::viewable(overlay->panel());
        }));
        serveFor(300ms);  // what the window manager does after the map
    }

    Window pill() const { return Window(overlay->panel()->winId()); }

    QAbstractButton* cancelButton() const { return overlay->panel()->findChild<QAbstractButton*>("dictation.cancel"); }

    XView display;
    std::unique_ptr<DictationOverlay> overlay;
    std::unique_ptr<TextApp> app;
};

TEST_F(PillDesktop, ShowingThePillAndClickingCancelLeaveTheFocusInTheApplication) {
    startRecording();
    EXPECT_EQ(display.inputFocus(), app->window());
    EXPECT_EQ(display.items(display.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW),
              std::vector<unsigned long>{app->window()});

    QAbstractButton* cancel = cancelButton();
    ASSERT_NE(cancel, nullptr);
    display.click(cancel->mapToGlobal(cancel->rect().center()));
    EXPECT_TRUE(servedUntil([&] { return service->phase() == DictationService::Phase::idle; }));
    EXPECT_TRUE(servedUntil([&] { return !X11PanelWindow::viewable(overlay->panel()); }));
    serveFor(300ms);
    EXPECT_EQ(display.inputFocus(), app->window());
    display.type(XK_a);
    EXPECT_TRUE(app->waitForText("line", "Приветa")) << app->log();
}

TEST_F(PillDesktop, ThePillStaysAboveTheApplicationOnEveryDesktopAndOutOfTheTaskbarAndPager) {
    startRecording();
    // Openbox keeps a window on every desktop through _NET_WM_DESKTOP alone and lists no sticky state.
    EXPECT_EQ(display.states(pill()), (std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_PAGER",
                                                                "_NET_WM_STATE_SKIP_TASKBAR"}));
    EXPECT_EQ(display.items(pill(), "_NET_WM_DESKTOP", XA_CARDINAL), std::vector<unsigned long>{0xFFFFFFFF});
    EXPECT_GT(display.stackingIndex(pill()), display.stackingIndex(app->window()));
    EXPECT_GE(display.stackingIndex(app->window()), 0);

    // The application comes forward with a click: the pill stays over it.
    display.click(QPoint(20, 700));
    serveFor(300ms);
    EXPECT_TRUE(servedUntil([&] { return display.stackingIndex(pill()) > display.stackingIndex(app->window()); }));

    // On the next desktop the pill still shows; the application does not.
    display.switchDesktop(1);
    ASSERT_TRUE(servedUntil([&] { return display.currentDesktop() == 1; }));
    EXPECT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(overlay->panel()); }));
    EXPECT_TRUE(X11PanelWindow::onActiveDesktop(overlay->panel()));
    EXPECT_NE(overlay->debugPill().find("on screen 1"), std::string::npos) << overlay->debugPill();
    display.switchDesktop(0);
    ASSERT_TRUE(servedUntil([&] { return display.currentDesktop() == 0; }));

    // Shown again after a hide, it has its state again.
    service->cancel();
    startRecording();
    EXPECT_TRUE(servedUntil([&] {
        return display.items(pill(), "_NET_WM_DESKTOP", XA_CARDINAL) == std::vector<unsigned long>{0xFFFFFFFF};
    }));
    EXPECT_TRUE(servedUntil([&] { return display.states(pill()).size() == 3u; })) << display.states(pill()).size();
}

}  // namespace

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tolvex::test::openbox = new tolvex::test::OpenboxDesktop;
    testing::AddGlobalTestEnvironment(tolvex::test::openbox);
    return RUN_ALL_TESTS();
}
