// The dictation pill on a private X desktop with a window manager (openbox) and another application in front: what
// only a real display shows. One desktop, window manager and QApplication (on xcb) for the whole run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Dictation/DictationOverlayView.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "Shell/QtMainQueue.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "desktop/DesktopTests.hpp"
#include "support/DesktopFixture.hpp"
#include "support/TextApp.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

std::unique_ptr<DesktopFixture> fixture;

// The test's own look at the display, as another client sees it.
class XView {
public:
    XView() : x_(XOpenDisplay(nullptr)) {}
    ~XView() { XCloseDisplay(x_); }

    Window root() const { return DefaultRootWindow(x_); }

    Window inputFocus() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        return focus;
    }

    // A property of 32-bit items (atoms, windows, cardinals).
    std::vector<unsigned long> items(Window window, const char* name, Atom type) const {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> items;
        if (XGetWindowProperty(x_, window, XInternAtom(x_, name, False), 0, 1024, False, type, &actual, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && format == 32) {
            // Xlib hands 32-bit items over as longs, sign-extended.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) items.push_back(values[i] & 0xFFFFFFFFul);
        }
        if (data) XFree(data);
        return items;
    }

    std::vector<std::string> states(Window window) const {
        std::vector<std::string> names;
        for (unsigned long atom : items(window, "_NET_WM_STATE", XA_ATOM)) {
            char* name = XGetAtomName(x_, atom);
            names.emplace_back(name);
            XFree(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Position in the window manager's stacking order, bottom first; -1 when it does not manage the window.
    int stackingIndex(Window window) const {
        const auto stacking = items(root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        const auto found = std::find(stacking.begin(), stacking.end(), window);
        return found == stacking.end() ? -1 : int(found - stacking.begin());
    }

    // A key typed on the core keyboard: it goes to the window with the input focus.
    void type(unsigned long keysym) const {
        const KeyCode code = XKeysymToKeycode(x_, keysym);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        XSync(x_, False);
    }

    void click(QPoint at) const {
        XTestFakeMotionEvent(x_, 0, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XSync(x_, False);
    }

    // Asks the window manager for another desktop.
    void switchDesktop(long desktop) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = root();
        event.xclient.message_type = XInternAtom(x_, "_NET_CURRENT_DESKTOP", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = desktop;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(x_, False);
    }

    long currentDesktop() const {
        const auto value = items(root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
        return value.empty() ? -1 : long(value.front());
    }

private:
    ::Display* x_;
};

// The service's pill over the test application, which has the focus; the service's work is served by Qt's loop.
class PillDesktop : public DictationFixture {
protected:
    PillDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        overlay = std::make_unique<DictationOverlay>(*state, *service);
        app = std::make_unique<TextApp>(
            *fixture, std::vector<std::string>{"--field", "line", "--text", "Привет", "--cursor", "6"});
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

    QAbstractButton* cancelButton() const {
        return overlay->panel()->findChild<QAbstractButton*>("dictation.cancel");
    }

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

class OpenboxDesktop : public testing::Environment {
public:
    void SetUp() override {
        fixture = std::make_unique<DesktopFixture>();
        windowManager_ = std::make_unique<ChildProcess>(
            "openbox", std::vector<std::string>{"--sm-disable"},
            ChildProcess::Options{.environment = {}, .output = fixture->folder() / "openbox.log"});
        qputenv("QT_QPA_PLATFORM", "xcb");
        application_ = std::make_unique<QApplication>(argc_, argv_);
        MainQueue::install(std::make_shared<QtMainQueue>());
        XView display;
        if (!servedUntil([&] { return !display.items(display.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }))
            throw std::runtime_error("openbox did not start: " + readFile(fixture->folder() / "openbox.log"));
    }

    void TearDown() override {
        MainQueue::install(nullptr);
        application_.reset();
        windowManager_.reset();
        fixture.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "tolvex-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<ChildProcess> windowManager_;
    std::unique_ptr<QApplication> application_;
};

}  // namespace

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new tolvex::test::OpenboxDesktop);
    return RUN_ALL_TESTS();
}
