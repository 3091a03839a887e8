// The copy check on a private desktop with a window manager, against the test application's selection: the four
// lines, and the user's clipboard back as it was in every format.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "LiveChecks.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SelfCheck/CopyCheck.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/TextApp.hpp"

namespace tolvex {
namespace {

using test::clipboard;
using test::desktop;
using test::servedUntil;

// TextSystem holds its calls and `restoring` statically, so each test installs the live calls and
// clears `restoring` afterwards, lest the state of one test reach the next.
class CopyCheckDesktop : public testing::Test {
protected:
    void SetUp() override { TextSystem::system = TextSystemCalls::live(); }
    void TearDown() override { TextSystem::restoring.reset(); }
};

// The item's types and data, as our process reads the clipboard now.
std::vector<std::pair<std::string, std::string>> contents() {
    // Types other than the two below are left out, and the sort makes the order in which they are
    // offered irrelevant. A type whose data cannot be read counts as "?", so it differs from the
    // earlier reading instead of vanishing.
    std::vector<std::pair<std::string, std::string>> found;
    const auto items = clipboard().types();
    for (std::size_t item = 0; item < items.size(); ++item)
        for (const auto& type : items[item])
            if (type == "text/plain" || type == "image/png")
                found.emplace_back(type, clipboard().data(item, type).value_or("?"));
    std::ranges::sort(found);
    return found;
}

TEST_F(CopyCheckDesktop, TheSelectionIsReadAndCopiedAndTheClipboardComesBackWithItsImage) {
    const test::TextApp user(desktop(), {"--background", "--clipboard", "text/plain", "user's clip", "--clipboard-fill",
                                         "image/png", "2000"});
    ASSERT_TRUE(servedUntil([] { return TextSystem::clipboardText() == "user's clip"; })) << user.log();
    const auto before = contents();
    // Text and image must both be there, or the comparison at the end would prove less.
    ASSERT_EQ(before.size(), 2U);
    const test::TextApp app(desktop(), {"--field", "line", "--text", "Grüße Welt", "--select", "0", "5"});
    // The check works on the frontmost application, so it starts only once this one is in front.
    ASSERT_TRUE(servedUntil([&] { return TextSystem::system.frontmostPid() == app.pid(); })) << app.log();

    test::LiveChecks checks;
    CopyCheck::run(checks.system);
    ASSERT_TRUE(checks.waitForEnd()) << checks.printed();
    EXPECT_TRUE(checks.terminated());
    const std::string printed = checks.printed();
    // The match covers the whole output, so a fifth line would fail it too.
    EXPECT_TRUE(std::regex_match(printed, std::regex("\\[copy\\] frontmost: [^?\n]+, trusted: true\n"
                                                     "\\[copy\\] accessibility: \"Grüße\"\n"
                                                     "\\[copy\\] ⌘C: \"Grüße\"\n"
                                                     "\\[copy\\] modifiers left: 0 \\(0: none\\)\n")))
        << printed;
    // Shows that the copy went through a key press the application received.
    EXPECT_TRUE(app.said("key ctrl+c")) << app.log();
    // Polled, as the clipboard may come back a little after the check has ended.
    EXPECT_TRUE(servedUntil([&] { return contents() == before; })) << testing::PrintToString(contents());
}

}  // namespace
}  // namespace tolvex
