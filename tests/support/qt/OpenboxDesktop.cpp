#include "support/qt/OpenboxDesktop.hpp"

#include <QApplication>

#include <stdexcept>

#include "Concurrency/MainQueue.hpp"
#include "State/QtMainQueue.hpp"
#include "support/ProcessWatch.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolvex::test {

namespace {

// Whether openbox gives a newly mapped window the focus within 20 s. It sets its check property before it has
// finished starting, and windows it manages while it starts do not get the focus: a window of our own is mapped
// until one does.
bool focusesNewWindows() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    bool focused = false;
    for (int attempt = 0; attempt < 40 && !focused; ++attempt) {
        const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(x, probe);
        XSync(x, False);
        focused = waitFor(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(x, &focus, &revert);
                return focus == probe;
            },
            std::chrono::milliseconds(500));
        XDestroyWindow(x, probe);
        XSync(x, False);
    }
    XCloseDisplay(x);
    return focused;
}

}  // namespace

OpenboxDesktop::OpenboxDesktop(ScreenSize screen) : screen_(screen) {}

OpenboxDesktop::~OpenboxDesktop() = default;

void OpenboxDesktop::SetUp() {
    desktop_ = std::make_unique<DesktopFixture>(screen_);
    windowManager_ = std::make_unique<ChildProcess>(
        "openbox", std::vector<std::string>{"--sm-disable"},
        ChildProcess::Options{.environment = {}, .output = desktop_->folder() / "openbox.log"});
    // Applications start on a desktop whose window manager is up: openbox comes first.
    XView display;
    if (!waitFor([&] { return !display.items(display.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }))
        throw std::runtime_error("openbox did not start: " + readFile(desktop_->folder() / "openbox.log"));
    if (!focusesNewWindows())
        throw std::runtime_error("openbox does not focus new windows: " + readFile(desktop_->folder() / "openbox.log"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    MainQueue::install(std::make_shared<QtMainQueue>());
}

void OpenboxDesktop::TearDown() {
    MainQueue::install(nullptr);
    application_.reset();
    windowManager_.reset();
    desktop_.reset();
}

}  // namespace tolvex::test
