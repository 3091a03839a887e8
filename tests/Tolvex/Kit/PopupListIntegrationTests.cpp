#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Platform/ProcessInfo.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"

namespace tolvex {
namespace {

// Offscreen Qt grabs nothing; on a real X display the list's pointer grab takes a press outside it, and the list
// closes without a pick. (Qt 6.4's xcb back end does not pass that press on to the button under the pointer here.)
TEST(PopupListDesktop, APressOnAnotherButtonClosesTheListWithoutAPick) {
    test::DesktopFixture desktop;
    const auto output = desktop.folder() / "probe.log";
    test::ChildProcess probe(platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_popup_probe", {},
                             {{{"QT_QPA_PLATFORM", "xcb"}}, output});
    const int status = probe.wait();
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(status, 0) << text.str() << desktop.logs();
    EXPECT_NE(text.str().find("closed=1 picked=0"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace tolvex
