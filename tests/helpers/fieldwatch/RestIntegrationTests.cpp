#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <thread>

#include "FieldwatchHarness.hpp"
#include "KeyboardMapping.hpp"
#include "support/ThreadSwitches.hpp"

namespace tolvex::test {
namespace {

// The test application's line edit with fieldwatch on it and the user at the keyboard.
struct Desk {
    Desk() : app(desktop, {"--field", "line", "--text", "rest"}) {
        EXPECT_TRUE(fieldwatch.nextOfType("ready"));
        EXPECT_TRUE(fieldwatch.inspectUntil([](const json& context) { return context.value("text", "") == "rest"; }))
            << fieldwatch.transcript();
        user.focus(app.window());
    }

    DesktopFixture desktop;
    TextApp app;
    FieldwatchProcess fieldwatch;
    DesktopUser user;
};

struct RestCase {
    const char* name;
    // What happened before the rest; fieldwatch has handled it all on return.
    std::function<void(Desk&)> before;
};

void PrintTo(const RestCase& test, std::ostream* out) { *out << test.name; }

class FieldwatchAtRest : public testing::TestWithParam<RestCase> {};

// With the automatic inspection off and no key since the last pause in typing, nothing is due: fieldwatch's loop
// sleeps, beyond a stray wake-up or two, however it got there.
TEST_P(FieldwatchAtRest, ItsLoopSleeps) {
    Desk desk;
    GetParam().before(desk);
    const long start = mainThreadSleeps(desk.fieldwatch.pid());
    ASSERT_GE(start, 0);
    // The span measured: no waiting for anything.
    std::this_thread::sleep_for(5s);
    const long wakeUps = mainThreadSleeps(desk.fieldwatch.pid()) - start;
    EXPECT_LE(wakeUps, 3) << desk.fieldwatch.transcript();
    ASSERT_TRUE(desk.fieldwatch.running());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldwatchAtRest,
    testing::Values(RestCase{"JustStarted", [](Desk& desk) { desk.fieldwatch.command("AUTO:0"); }},
                    RestCase{"AfterTypingInspectedAtItsPause",
                             [](Desk& desk) {
                                 desk.fieldwatch.command("AUTO:1");
                                 desk.user.type("ab");
                                 const auto paused = desk.fieldwatch.next([](const json& line) {
                                     return line.value("type", "") == "context" && !line.contains("request");
                                 });
                                 EXPECT_TRUE(paused) << desk.fieldwatch.transcript();
                                 desk.fieldwatch.command("AUTO:0");
                             }},
                    RestCase{"WithTheGhostShown", [](Desk& desk) { desk.fieldwatch.command("STATE:1:0"); }},
                    RestCase{"AfterASpareKeycodeCameBack",
                             [](Desk& desk) {
                                 desk.fieldwatch.send("TYPE:0:" + text::encodeBase64("\xE2\x82\xAC"));
                                 EXPECT_TRUE(desk.app.waitForText("line", "rest\xE2\x82\xAC"));
                                 EXPECT_TRUE(waitFor([] { return !keyboardMakes(XK_EuroSign); }));
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvex::test
