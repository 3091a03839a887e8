#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/ProcessInfo.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"

namespace tolvex {
namespace {

// On a real X display a press and release on another button of the owner, made by the X server, close the list
// without a pick and click that button exactly once.
// What the popup probe prints when run on the desktop with these arguments and environment; its exit status must be 0.
std::string probeReport(const test::DesktopFixture& desktop, const std::vector<std::string>& arguments,
                        std::map<std::string, std::string> environment) {
    const auto output = desktop.folder() / "probe.log";
    environment["QT_QPA_PLATFORM"] = "xcb";
    test::ChildProcess probe(platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_popup_probe",
                             arguments, {environment, output});
    const int status = probe.wait();
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(status, 0) << text.str() << desktop.logs();
    return text.str();
}

TEST(PopupListDesktop, AClickOnAnotherButtonClosesTheListAndClicksItOnce) {
    test::DesktopFixture desktop;
    const auto report = probeReport(desktop, {}, {});
    EXPECT_NE(report.find("closed=1 picked=0 clicks=1"), std::string::npos) << report;
}

// With the accessibility bridge on (offscreen Qt has none), a highlight moved by a key is announced as the row that
// took the focus and the selection.
TEST(PopupListDesktop, AMovedHighlightIsAnnouncedToAssistiveTools) {
    test::DesktopFixture desktop;
    const auto report = probeReport(desktop, {"accessibility"}, {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
    EXPECT_NE(report.find("heard: focus=Русский selection=Русский\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace tolvex
