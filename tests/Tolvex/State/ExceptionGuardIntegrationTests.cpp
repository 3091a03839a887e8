#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <regex>
#include <set>
#include <string>

#include "Platform/ProcessInfo.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// The probe that stands for the app, run with its own data folder; what it printed and the log it left.
class GuardProbe : public testing::Test {
protected:
    // The probe with `check` as TOLVEX_CHECK_EXCEPTION (none: unset).
    int run(const std::vector<std::string>& arguments, std::optional<std::string> check = std::nullopt) {
        std::map<std::string, std::string> environment;
        if (check) environment["TOLVEX_CHECK_EXCEPTION"] = *check;
        return start(arguments, environment)->wait();
    }
    // The probe started with `environment` on top of its own data and runtime folders.
    std::unique_ptr<test::ChildProcess> start(const std::vector<std::string>& arguments,
                                              std::map<std::string, std::string> environment) {
        test::ScopedEnv unset("TOLVEX_CHECK_EXCEPTION", std::nullopt);
        std::filesystem::create_directories(dir / "runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        environment["XDG_DATA_HOME"] = (dir / "data").string();
        environment["XDG_RUNTIME_DIR"] = (dir / "runtime").string();
        const auto program = platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_guard_probe";
        return std::make_unique<test::ChildProcess>(
            program, arguments, test::ChildProcess::Options{.environment = environment, .output = dir / "output.txt"});
    }
    std::string output() const { return test::readFile(dir / "output.txt"); }
    std::string log() const { return test::readFile(dir / "data" / "Tolvex" / "exceptions.log"); }
    // The entries' first lines, without time and build.
    std::vector<std::string> messages() const {
        std::vector<std::string> found;
        const std::regex head(R"((?:^|\n\n)\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ )" TOLVEX_VERSION R"( ([^\n]*))");
        const std::string text = log();
        for (std::sregex_iterator it(text.begin(), text.end(), head), end; it != end; ++it) found.push_back((*it)[1]);
        return found;
    }
    pid_t helper() const { return std::stoi(test::readFile(dir / "helper.pid")); }

    test::TempDir dir;
};

TEST_F(GuardProbe, AnUncaughtExceptionWritesOneEntryAndAborts) {
    EXPECT_EQ(run({"terminate"}), 128 + SIGABRT);
    EXPECT_EQ(messages(), std::vector<std::string>{"terminate: uncaught std::logic_error: nobody catches this"});
    EXPECT_NE(log().find("/tolvex_test_guard_probe("), std::string::npos) << log();
}

TEST_F(GuardProbe, AFatalSignalWritesAnEntryWithItsStackAndStillEndsTheProcess) {
    EXPECT_EQ(run({"segv"}), 128 + SIGSEGV);
    EXPECT_EQ(messages(), std::vector<std::string>{"signal SIGSEGV"});
    EXPECT_NE(log().find("/tolvex_test_guard_probe("), std::string::npos) << log();
}

TEST_F(GuardProbe, AnExceptionOfAnEventHandlerIsLoggedAndTheAppGoesOn) {
    EXPECT_EQ(run({"event"}), 0);
    EXPECT_EQ(output(), "caught by Qt std::runtime_error: событие не обработано 🙈\nwent on\n");
    EXPECT_EQ(messages(), std::vector<std::string>{"caught by Qt std::runtime_error: событие не обработано 🙈"});
}

TEST_F(GuardProbe, AJobLeftHalfDoneEndsTheHelpersAndRestartsOnlyAfterThirtySeconds) {
    struct Case {
        std::string uptime;
        std::string output;
    };
    for (const auto& c : {Case{"29.5", ""}, Case{"31", "restarted\n"}}) {
        SCOPED_TRACE(c.uptime);
        EXPECT_EQ(run({"job", c.uptime, (dir / "helper.pid").string()}), 0);
        EXPECT_EQ(output(), c.output);
        EXPECT_TRUE(test::processGone(helper()));
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back(),
                  "an exception left a main-queue job half done; the app restarts: std::runtime_error: half done");
    }
}

// The app started afresh is the same process, so it would inherit every descriptor not marked close-on-exec:
// files, sockets or locks of the old run that nothing in the new one knows about.
TEST_F(GuardProbe, TheRestartedAppHoldsNoDescriptorOfTheOldOneButTheStandardThree) {
    const auto probe =
        start({"job", "31", (dir / "helper.pid").string(), (dir / "held.txt").string()}, {{"TOLVEX_PROBE_STAY", "1"}});
    ASSERT_TRUE(test::waitFor([&] { return output() == "restarted\n"; })) << output();
    std::set<std::string> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(probe->pid()) + "/fd"))
        descriptors.insert(entry.path().filename().string());
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2"}));
}

TEST_F(GuardProbe, TheCheckSwitchEitherLeavesTheGuardOutOrOnlyReportsTheJobLeftBehind) {
    // "noguard": the exception goes on to the application object, which logs it, and the app goes on.
    EXPECT_EQ(run({"job", "31", (dir / "helper.pid").string()}, "noguard"), 0);
    EXPECT_EQ(output(), "caught by Qt std::runtime_error: half done\nwent on\n");
    kill(helper(), SIGKILL);
    // Any other value: one line, exit 0, the helpers left alone.
    EXPECT_EQ(run({"job", "31", (dir / "helper.pid").string()}, "1"), 0);
    EXPECT_EQ(output(), "[exception] the task left behind was detected\n");
    EXPECT_FALSE(test::processGone(helper()));
    kill(helper(), SIGKILL);
}

}  // namespace
}  // namespace tolvex
