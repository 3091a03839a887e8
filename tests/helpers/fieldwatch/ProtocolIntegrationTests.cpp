#include <gtest/gtest.h>

#include "FieldwatchHarness.hpp"
#include "support/ChildProcess.hpp"

namespace tolvex::test {
namespace {

// A session with no display and no bus at all, as under a pure Wayland session.
struct NoSession {
    TempDir root;
    ScopedEnv display{"DISPLAY", std::nullopt};
    ScopedEnv wayland{"WAYLAND_DISPLAY", "wayland-0"};
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvex-test-bus"};
    ScopedEnv accessibility{"AT_SPI_BUS_ADDRESS", std::nullopt};
    ScopedEnv state{"XDG_STATE_HOME", (root / "state").string()};
};

std::string permissionLine(const std::vector<std::string>& arguments) {
    TempDir folder;
    ChildProcess child(helperDir() / "fieldwatch", arguments, {.environment = {}, .output = folder / "out"});
    EXPECT_EQ(child.wait(), 0);
    return readFile(folder / "out");
}

TEST(FieldwatchProtocol, QuitAndTheEndOfInputEndItWithStatusZero) {
    NoSession session;
    for (const std::string ending : {"QUIT", "QUITTING", "end of input"}) {
        FieldwatchProcess fieldwatch;
        ASSERT_TRUE(fieldwatch.nextOfType("ready")) << ending;
        fieldwatch.send("quit");  // lower case is no command
        if (ending == "end of input") {
            fieldwatch.closeInput();
        } else {
            fieldwatch.send(ending);
        }
        EXPECT_EQ(fieldwatch.exitStatus(), 0) << ending;
    }
}

TEST(FieldwatchProtocol, ThePermissionCheckIsAModeOnlyAsTheFirstArgument) {
    NoSession session;
    EXPECT_EQ(permissionLine({"--check-permissions", "--include-parent"}),
              "{\"accessibility\":false,\"inputMonitoring\":false}\n");
    EXPECT_EQ(permissionLine({"--request-input-monitoring"}), "");
    FieldwatchProcess watcher({"--include-parent", "--check-permissions"});
    EXPECT_TRUE(watcher.nextOfType("ready")) << watcher.transcript();
}

TEST(FieldwatchProtocol, WithoutX11ItReportsTheFailedTapOnceAndKeepsAnswering) {
    NoSession session;
    FieldwatchProcess fieldwatch({"--include-parent"}, {{"TOLVEX_DEBUG", "errors"}});
    ASSERT_TRUE(fieldwatch.nextOfType("need_permission"));
    auto ready = fieldwatch.nextOfType("ready");
    ASSERT_TRUE(ready);
    EXPECT_EQ((*ready)["isTrusted"], 0);
    fieldwatch.send("AUTO:1");
    fieldwatch.send("STATE:1:0");
    auto failed = fieldwatch.nextOfType("tap_failed");
    ASSERT_TRUE(failed) << fieldwatch.transcript();
    EXPECT_EQ(*failed, json::parse(R"({"type":"tap_failed","isTrusted":0})"));

    // Still there, still answering, and the failure said once.
    auto context = fieldwatch.inspect("");
    ASSERT_TRUE(context) << fieldwatch.transcript();
    EXPECT_EQ((*context)["diag"], "no focused element in ?");
    EXPECT_EQ((*context)["request"], "");
    EXPECT_TRUE(fieldwatch.running());
    EXPECT_EQ(fieldwatch.transcript().find("tap_failed"), fieldwatch.transcript().rfind("tap_failed"));
    const std::string log = readFile(session.root / "state" / "Tolvex" / "debug.log");
    EXPECT_NE(log.find("[fieldwatch] event tap failed: no X display"), std::string::npos) << log;
    EXPECT_NE(log.find("[fieldwatch] automatic: 1"), std::string::npos) << log;
}

// A line that never ends is skipped as soon as it passes the longest command, and told: 200 MB of it leave
// fieldwatch small. All up to its line feed is skipped, even what looks like a command, and the next is answered.
TEST(FieldwatchProtocol, SkipsALineTooLongAndAnswersTheNextCommand) {
    NoSession session;
    FieldwatchProcess fieldwatch;
    ASSERT_TRUE(fieldwatch.nextOfType("ready"));
    const std::string megabyte(1 << 20, 'A');
    fieldwatch.sendUnfinished("TYPE:0:");
    for (int i = 0; i < 200; ++i) fieldwatch.sendUnfinished(megabyte);
    const auto failed = fieldwatch.nextOfType("command_failed");
    ASSERT_TRUE(failed) << fieldwatch.transcript();
    EXPECT_EQ(*failed, json::parse(R"({"type":"command_failed","reason":"tooLong"})"));
    EXPECT_LT(memoryKilobytes(fieldwatch.pid(), "VmHWM"), 64 * 1024);
    fieldwatch.send("INSPECT:skipped");
    EXPECT_TRUE(fieldwatch.inspect("next")) << fieldwatch.transcript();
    EXPECT_EQ(fieldwatch.transcript().find("skipped"), std::string::npos) << fieldwatch.transcript();
}

TEST(FieldwatchProtocol, TheEndOfInputEndsItWhileTheTapIsOn) {
    DesktopFixture desktop;
    FieldwatchProcess fieldwatch({"--include-parent"}, {{"TOLVEX_DEBUG", "1"}});
    auto ready = fieldwatch.nextOfType("ready");
    ASSERT_TRUE(ready);
    EXPECT_EQ((*ready)["isTrusted"], 1);
    fieldwatch.send("AUTO:1");
    const auto logFile = desktop.stateHome() / "Tolvex" / "debug.log";
    ASSERT_TRUE(waitFor([&] { return readFile(logFile).find("event tap on") != std::string::npos; }));
    fieldwatch.closeInput();
    EXPECT_EQ(fieldwatch.exitStatus(), 0);
}

}  // namespace
}  // namespace tolvex::test
