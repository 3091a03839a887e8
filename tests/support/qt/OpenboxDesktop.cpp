#include "support/qt/OpenboxDesktop.hpp"

#include <QApplication>

#include <stdexcept>

#include "Concurrency/MainQueue.hpp"
#include "Shell/QtMainQueue.hpp"
#include "support/ProcessWatch.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolvex::test {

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
