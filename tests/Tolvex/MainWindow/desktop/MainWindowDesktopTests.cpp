// The main window on a private X desktop of 1366 × 768 with a window manager (openbox): restoring, the window
// level, and the workspace keys as the X server delivers them. One desktop, window manager and QApplication (on xcb)
// for the whole run.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "PageKit/AppWindow.hpp"
#include "PageKit/PageHeader.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/qt/OpenboxTestMain.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

// The keyboard's layouts, locked group and Caps Lock, as a user left them.
struct Keyboard {
    // A comma-separated list in the form setxkbmap takes.
    const char* layouts;
    // Counts from zero through the layouts: with "us,ru", group 1 is the Russian one.
    unsigned group;
    bool capsLock;
};

// Loads the layouts first and then locks the group, which refers to a place in that list. Returns
// false when setxkbmap fails or the display can't be opened, so callers can stop before pressing
// keys on the wrong layout.
bool setKeyboard(const Keyboard& keyboard) {
    ChildProcess setxkbmap("setxkbmap", {"-layout", keyboard.layouts},
                           {.environment = {}, .output = openbox->desktop().folder() / "setxkbmap.log"});
    if (setxkbmap.wait() != 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XkbLockGroup(display, XkbUseCoreKbd, keyboard.group);
    // The first mask limits the change to Caps Lock and the second sets or clears it. Other locked
    // modifiers stay as they are.
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, keyboard.capsLock ? LockMask : 0);
    // Waits until the server has handled the requests, so the new state holds by the time the
    // function returns.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// Presses a key with modifiers held through XTest on the core keyboard, which types into the focused window.
void press(unsigned long keysym, const std::vector<unsigned long>& modifiers = {}) {
    Display* display = XOpenDisplay(nullptr);
    // XTest sends physical keys, so the symbol is turned into the key that carries it. With
    // "us,ru" the k is found through the Latin layout, and the same key yields a Cyrillic letter
    // while the Russian group is locked.
    const auto code = [display](unsigned long symbol) { return XKeysymToKeycode(display, symbol); };
    for (const unsigned long modifier : modifiers) XTestFakeKeyEvent(display, code(modifier), True, CurrentTime);
    XTestFakeKeyEvent(display, code(keysym), True, CurrentTime);
    XTestFakeKeyEvent(display, code(keysym), False, CurrentTime);
    // Released after the key itself. A modifier left down would stay held on the shared desktop
    // and change the keys that follow.
    for (const unsigned long modifier : modifiers) XTestFakeKeyEvent(display, code(modifier), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

// Gives each test its own state and window controller on the desktop that the whole run shares.
// The window's frame is kept in a file in the test's folder, so tests don't inherit each other's
// placement.
class MainWindowDesktop : public AppStateFixture {
protected:
    MainWindowDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        state = make();
        controller = std::make_unique<MainWindowController>(*state);
        controller->defaultsFile = dir / "defaults.ini";
    }
    ~MainWindowDesktop() override {
        if (controller->window()) controller->window()->close();
        // Deletes what the close left for later while the state and the controller still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The keyboard belongs to the shared desktop, so a layout or Caps Lock left behind would
        // reach the next test.
        setKeyboard({"us", 0, false});
    }

    // Shows the window and waits until it is active.
    QWidget* shown() {
        controller->show();
        QWidget* window = controller->window();
        // A gtest ASSERT can't be used in a function that returns a value, so a window that never
        // becomes active is recorded as a failure and the test goes on.
        EXPECT_TRUE(servedUntil([&] { return window->isActiveWindow(); }));
        serveFor(200ms);
        return window;
    }

    WorkspaceRoute& route() { return state->workspace(); }

    XView display;
    std::unique_ptr<CountingState> state;
    std::unique_ptr<MainWindowController> controller;
};

// Reads the state from the X server, so it tells what the window manager has applied and not what
// Qt believes.
bool hasState(const XView& display, QWidget* window, const char* name) {
    const auto states = display.states(window->winId());
    return std::ranges::find(states, name) != states.end();
}

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST_F(MainWindowDesktop, TheNextWindowComesBackAtTheKeptFrame) {
    QWidget* window = shown();
    const QRect placed(60, 40, 1000, 650);
    window->setGeometry(placed);
    // A move goes through the window manager and takes time. Closing earlier could keep the frame
    // from before it.
    ASSERT_TRUE(servedUntil([&] { return window->geometry() == placed; }));
    window->close();
    serveFor(100ms);
    shown();
    // The window is fetched from the controller again, since the pointer from before the close may
    // no longer be valid.
    EXPECT_TRUE(servedUntil([&] { return controller->window()->geometry() == placed; }))
        << controller->window()->geometry().x() << "," << controller->window()->geometry().y();
}

TEST_F(MainWindowDesktop, AKeptFrameOffTheScreenOrTooLargeComesBackInside) {
    // The first frame has a size that fits but lies beyond the 1366 × 768 screen. The second is
    // larger than the screen in both directions and starts outside it.
    for (const QRect kept : {QRect(9000, 9000, 1000, 650), QRect(-50, -50, 5000, 4000)}) {
        {
            // This window is never shown and only serves to encode the frame in Qt's own geometry
            // format. The block ends before the main window opens, so that QSettings has written
            // its file by then.
            AppWindow stray;
            stray.setGeometry(kept);
            QSettings defaults(QString::fromStdString(controller->defaultsFile.string()), QSettings::IniFormat);
            defaults.setValue("MainWindow", stray.saveGeometry());
        }
        QWidget* window = shown();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(available().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Closing may keep a frame as well, so it comes before the next round writes its own over
        // it.
        window->close();
        serveFor(100ms);
    }
}

TEST_F(MainWindowDesktop, AFirstWindowFitsTheAvailableArea) {
    QWidget* window = shown();
    const QRect frame = window->frameGeometry();
    // 1200 × 780 does not fit 768 high: the whole frame fits instead.
    EXPECT_TRUE(available().contains(frame)) << frame.y() << " " << frame.height();
    // The width of 1200 fits into 1366 and must survive: only the height gives way.
    EXPECT_EQ(window->width(), 1200);
}

TEST_F(MainWindowDesktop, WideningTheWindowThroughTheRoute) {
    QWidget* window = shown();
    window->setGeometry(QRect(available().topLeft() + QPoint(0, 30), QSize(900, 640)));
    ASSERT_TRUE(servedUntil([&] { return window->width() == 900; }));
    // The route hands out a function that takes the extra width: 900 + 72 = 972, which still fits
    // the screen.
    route().widenWindow()(72);
    EXPECT_TRUE(servedUntil([&] { return window->width() == 972; })) << window->width();
    window->close();
    serveFor(100ms);
    route().widenWindow()(72);  // the window is gone: nothing happens
}

TEST_F(MainWindowDesktop, ShowingAgainRestoresAMinimisedWindowAndActivatesIt) {
    QWidget* window = shown();
    window->showMinimized();
    ASSERT_TRUE(servedUntil([&] { return hasState(display, window, "_NET_WM_STATE_HIDDEN"); }));
    controller->show();
    // Showing again has to bring back the same window, not make a second one.
    EXPECT_EQ(controller->window(), window);
    EXPECT_TRUE(servedUntil([&] { return window->isActiveWindow() && !window->isMinimized(); }));
    EXPECT_TRUE(servedUntil([&] { return !hasState(display, window, "_NET_WM_STATE_HIDDEN"); }));
}

TEST_F(MainWindowDesktop, TheLevelPutsOnlyTheMainWindowAbove) {
    state->links().mainWindowLevel(true);  // no window yet: nothing happens
    // A second window of the same class and process, which a level applied too widely would lift
    // as well.
    AppWindow other;
    other.setObjectName("InterpreterWindow");
    other.resize(300, 200);
    other.show();
    QWidget* window = shown();
    ASSERT_TRUE(servedUntil([&] { return other.windowHandle() && other.isVisible(); }));

    state->links().mainWindowLevel(true);
    EXPECT_TRUE(servedUntil([&] { return hasState(display, window, "_NET_WM_STATE_ABOVE"); }));
    // Qt hides a widget when its window flags are changed, so after each switch the window must be
    // shown to be still visible.
    EXPECT_TRUE(window->isVisible());
    // Checked once the main window has its state, so there was a change that could have reached
    // the other window.
    EXPECT_FALSE(hasState(display, &other, "_NET_WM_STATE_ABOVE"));

    state->links().mainWindowLevel(false);
    EXPECT_TRUE(servedUntil([&] { return !hasState(display, window, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowDesktop, TheWorkspaceKeysWorkWithCapsLockAndInTheRussianGroup) {
    // Caps Lock adds a modifier to each key event, and the Russian group changes the letter that
    // the key yields. The shortcuts have to match in spite of both.
    for (const Keyboard keyboard : {Keyboard{"us", 0, false}, Keyboard{"us", 0, true}, Keyboard{"us,ru", 1, false}}) {
        const std::string name = std::string(keyboard.layouts) + " group " + std::to_string(keyboard.group) +
                                 (keyboard.capsLock ? " caps" : "");
        ASSERT_TRUE(setKeyboard(keyboard)) << readFile(openbox->desktop().folder() / "setxkbmap.log");
        // The state outlives the window, so a palette or settings page left open by an earlier
        // round would satisfy the waits below before any key is pressed.
        route().setPaletteOpen(false);
        route().setSettings(std::nullopt);
        QWidget* window = shown();

        press(XK_k, {XK_Control_L});
        EXPECT_TRUE(servedUntil([&] { return route().paletteOpen(); })) << name;
        route().setPaletteOpen(false);
        serveFor(100ms);
        // The next key goes to whichever window has the keyboard, so the main window is made
        // active again after the palette.
        window->activateWindow();

        press(XK_comma, {XK_Control_L});
        EXPECT_TRUE(servedUntil([&] { return route().settings().has_value(); })) << name;
        route().setSettings(std::nullopt);
        serveFor(100ms);

        // F9 toggles and the setting carries over between rounds, so the result is compared with
        // the value just before the press.
        const bool collapsed = route().sidebarCollapsed();
        press(XK_F9);
        EXPECT_TRUE(servedUntil([&] { return route().sidebarCollapsed() != collapsed; })) << name;

        controller->window()->close();
        serveFor(100ms);
    }
}

TEST_F(MainWindowDesktop, CtrlKSearchesAlsoFromATextField) {
    QWidget* window = shown();
    auto* field = new QLineEdit("some text", window);
    field->show();
    field->setFocus();
    // In a Qt line edit on X11, Ctrl+K deletes from the cursor to the end of the line. With the
    // cursor at 0 that would empty the field, so the unchanged text at the end shows that the
    // shortcut won.
    field->setCursorPosition(0);
    ASSERT_TRUE(servedUntil([&] { return field->hasFocus(); }));
    press(XK_k, {XK_Control_L});
    EXPECT_TRUE(servedUntil([&] { return route().paletteOpen(); }));
    EXPECT_EQ(field->text(), "some text");
}

TEST_F(MainWindowDesktop, AltLeftPressesTheBackButton) {
    for (const Keyboard keyboard : {Keyboard{"us", 0, true}, Keyboard{"us,ru", 1, false}}) {
        ASSERT_TRUE(setKeyboard(keyboard));
        int backs = 0;
        AppWindow window;
        auto* layout = new QVBoxLayout(&window);
        // The header is tested in a plain window without the main window around it. Its last
        // argument is the back action, which here only counts.
        layout->addWidget(new PageHeader(state->ui(), state->workspace(), state->links(), state->account(),
                                         {"Title", "", std::nullopt, std::nullopt, [&] { ++backs; }}));
        window.resize(600, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(servedUntil([&] { return window.isActiveWindow(); }));
        serveFor(200ms);  // what the window manager does after the map
        press(XK_Left, {XK_Alt_L});
        // Requires exactly one call: a key press handled twice would go past 1, though the wait
        // could still catch the moment in between.
        EXPECT_TRUE(servedUntil([&] { return backs == 1; })) << keyboard.layouts << " " << keyboard.capsLock;
    }
}

}  // namespace

}  // namespace tolvex::test
