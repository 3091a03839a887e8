#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Platform/ProcessInfo.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"

namespace tolvex {
namespace {

// On a real X display a press and release on another button of the owner, made by the X server, close the list
// without a pick and click that button exactly once.
TEST(PopupListDesktop, AClickOnAnotherButtonClosesTheListAndClicksItOnce) {
    test::DesktopFixture desktop;
    const auto output = desktop.folder() / "probe.log";
    test::ChildProcess probe(platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_popup_probe", {},
                             {{{"QT_QPA_PLATFORM", "xcb"}}, output});
    const int status = probe.wait();
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(status, 0) << text.str() << desktop.logs();
    EXPECT_NE(text.str().find("closed=1 picked=0 clicks=1"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace tolvex
