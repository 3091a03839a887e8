/*
 * Starts an installed app whose helper has been replaced by a script that floods its output, and
 * watches the app from outside. Memory is read from /proc, the window through Xlib and the
 * complaint from the debug log. The order matters: memory is measured after the flag file shows
 * that the flood has been written, and the window is asked for only then.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/XWindowTree.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// The peak resident memory of process `pid`, in bytes; 0 once it has gone.
std::size_t peakResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The line reads like "VmHWM:  2048 kB": the label's six characters are cut off, the
        // number is read up to the blank, and 2048 becomes 2097152 bytes.
        if (!line.starts_with("VmHWM:")) continue;
        std::size_t kilobytes = 0;
        std::istringstream(line.substr(6)) >> kilobytes;
        return kilobytes * 1024;
    }
    return 0;
}

// Whether the desktop shows a mapped window of the app's.
bool showsAppWindow(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool shown = false;
    // Lists only the direct children of the root window, so an app window put inside a window
    // manager's frame would not be found.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes{};
            // IsViewable asks for more than being mapped: the window's ancestors must be mapped
            // too.
            shown = test::windowClass(display, children[i]) == "Tolvex" &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

// The installed app whose fieldwatch writes a gigabyte without a line end, as a broken helper might: the app reads
// it through within its line cap, says so in the debug log, opens its window when asked and ends on SIGTERM.
TEST(HelperFlood, AFieldwatchWritingAGigabyteWithoutALineEndCostsTheAppNoMemoryAndNotItsWindow) {
    test::DesktopFixture desktop;
    const auto support = desktop.folder() / "data" / "Tolvex";
    std::filesystem::create_directories(support);
    std::ofstream(support / "config.json") << R"({"welcomeDone": true})";
    const test::InstalledApp installed(desktop.folder(), 1);
    const auto fieldwatch = installed.program().parent_path().parent_path() / "libexec" / "tolvex" / "fieldwatch";
    // Removed first so that the script becomes a new file; opening the old path for writing would
    // change whatever file it leads to.
    std::filesystem::remove(fieldwatch);
    const auto flag = desktop.folder() / "written";
    // The flag is written only after `head` has ended, so by then the app has taken all but what
    // the pipe still holds. The final `cat` keeps the helper alive until its input closes.
    std::ofstream(fieldwatch) << "#!/bin/sh\nhead -c 1073741824 /dev/zero\necho done > '" << flag.string()
                              << "'\nexec cat >/dev/null\n";
    // A newly written file is not executable.
    std::filesystem::permissions(fieldwatch, std::filesystem::perms::owner_all);
    const test::ChildProcess::Options options{.environment = {{"TOLVEX_DEBUG", "1"}, {"QT_QPA_PLATFORM", "xcb"}},
                                              .output = desktop.folder() / "app.txt"};
    test::ChildProcess app(installed.program(), {}, options);
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(flag); }, 120s))
        << test::readFile(desktop.folder() / "app.txt");
    // 150 << 20 is 157286400 bytes, about a seventh of what was written, so keeping the whole line
    // would go over it.
    EXPECT_LT(peakResidentBytes(app.pid()), std::size_t{150} << 20);
    const test::ChildProcess::Options second{.environment = options.environment,
                                             .output = desktop.folder() / "second.txt"};
    // The second start must end by itself with 0; the window looked for next is the one it asked
    // the running app to show.
    EXPECT_EQ(test::ChildProcess(installed.program(), {}, second).wait(), 0);
    EXPECT_TRUE(test::waitFor([&] { return showsAppWindow(desktop.display()); }, 20s)) << "no main window";
    const auto log = [&] { return test::readFile(desktop.stateHome() / "Tolvex" / "debug.log"); };
    EXPECT_TRUE(test::waitFor([&] { return log().find("fieldwatch wrote a line longer than") != std::string::npos; }))
        << log();
    ::kill(app.pid(), SIGTERM);
    EXPECT_TRUE(test::waitFor([&] { return !app.running(); }, 10s)) << "SIGTERM left it running";
}

}  // namespace
}  // namespace tolvex
