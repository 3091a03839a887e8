// The audio tap and permission checks with the real outsound helper on a private PulseAudio daemon: what they print
// and how they end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "App/HelperBinaries.hpp"
#include "LiveChecks.hpp"
#include "SelfCheck/AudioChecks.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// Whether a process this one started runs under that name.
bool childNamed(const std::string& name) {
    for (const auto& pid : test::runningChildren()) {
        // Reading with >> drops the line's newline, and a process that has gone meanwhile leaves
        // the name empty, which matches nothing.
        std::string comm;
        std::ifstream("/proc/" + pid + "/comm") >> comm;
        if (comm == name) return true;
    }
    return false;
}

// Gives each test its own sound daemon, folder and transcript, and points the helper lookup at the
// built helpers for the length of the test.
class AudioChecksIntegration : public testing::Test {
protected:
    void SetUp() override { HelperBinaries::directory = test::helperDir(); }
    // The lookup is reset first, then up to 20 seconds are allowed for the helper to go. The
    // members outlive this method, so the daemon is still up while the helper ends.
    void TearDown() override {
        HelperBinaries::directory.reset();
        // The tap's helper ends once the check has stopped it.
        EXPECT_TRUE(test::waitFor([] { return !childNamed("outsound"); }, 20s));
    }

    // A two-second 440 Hz tone at half the full scale.
    std::filesystem::path tone() const {
        const auto file = folder / "tone.wav";
        // The sound is made without an input file, as one channel of 16 bits at 48000 Hz. The
        // volume of 0.5 is what the tap's peak is later compared with.
        const int status = test::ChildProcess("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", file.string(),
                                                      "synth", "2", "sine", "440", "vol", "0.5"})
                               .wait();
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns the path.
        EXPECT_EQ(status, 0);
        return file;
    }

    // Declared first, so the daemon starts before the other members are made and goes after them.
    test::PulseAudioFixture pulse;
    test::TempDir folder;
    test::LiveChecks checks;
};

TEST_F(AudioChecksIntegration, TheTapHearsATonePlayedByTheCommandAtItsLoudness) {
    const std::string command = "/usr/bin/paplay " + tone().string();
    AudioChecks::tap(command, checks.system);
    ASSERT_TRUE(checks.waitForEnd()) << checks.printed();
    // The match results point into this string, so it has to stay alive as long as they are read.
    const std::string printed = checks.printed();
    EXPECT_TRUE(printed.starts_with("[tap] playing or recording now: ")) << printed;
    std::smatch report;
    // The groups are the command, the seconds it ran, the seconds heard and the peak. The closing
    // newline and $ require the report to be the last thing printed.
    ASSERT_TRUE(std::regex_search(
        printed, report,
        std::regex(R"(\[tap\] (.+): ran (\d+\.\d) s, exit 0; tap heard (\d+\.\d) s, peak (\d\.\d{4})\n$)")))
        << printed;
    EXPECT_EQ(report[1], command);
    EXPECT_GE(std::stod(report[2]), 2.0);
    EXPECT_GE(std::stod(report[3]), 2.0);
    // The peak may differ by 5 % of the tone's, so 0.475 to 0.525 passes.
    EXPECT_NEAR(std::stod(report[4]), 0.5, 0.025);
    EXPECT_EQ(checks.status(), 0);
}

TEST_F(AudioChecksIntegration, AProgramThatDoesNotExistIsReportedAndTheCheckStillEndsWell) {
    const std::string command = (folder / "missing").string() + " --loud";
    AudioChecks::tap(command, checks.system);
    ASSERT_TRUE(checks.waitForEnd()) << checks.printed();
    const std::string printed = checks.printed();
    // The command goes into the pattern with its slashes, dots and hyphens escaped, so "/tmp/a"
    // becomes "\/tmp\/a" and a dot in the path matches only a dot.
    const std::regex lines(
        "^\\[tap\\] could not run " + std::regex_replace(command, std::regex(R"([/.\-])"), R"(\$&)") +
        R"(: .+\n\[tap\] playing or recording now: .*\n\[tap\] .+: ran (\d+\.\d) s, exit none; tap heard \d+\.\d s, peak \d\.\d{4}\n$)");
    std::smatch report;
    ASSERT_TRUE(std::regex_search(printed, report, lines)) << printed;
    // No program runs, so this time is made up of the check's own two pauses of one second, with
    // half a second of leeway for a real clock.
    EXPECT_NEAR(std::stod(report[1]), 2.0, 0.5);
    EXPECT_EQ(checks.status(), 0);
}

TEST_F(AudioChecksIntegration, BlanksAloneOrNoHelperEndWithStatusOne) {
    AudioChecks::tap("   ", checks.system);
    ASSERT_TRUE(checks.waitForEnd()) << checks.printed();
    EXPECT_EQ(checks.printed(), "[tap] no command\n");
    EXPECT_EQ(checks.status(), 1);

    // An empty folder stands in for the helpers' directory, so the lookup finds no binary.
    const test::TempDir empty;
    HelperBinaries::directory = empty.path();
    // Each further check gets its own transcript, or its lines and status would mix with those of
    // the one before.
    test::LiveChecks without;
    AudioChecks::tap("/usr/bin/true", without.system);
    ASSERT_TRUE(without.waitForEnd());
    EXPECT_EQ(without.printed(), "[tap] no outsound\n");
    EXPECT_EQ(without.status(), 1);
    test::LiveChecks probe;
    AudioChecks::probePermission(probe.system);
    ASSERT_TRUE(probe.waitForEnd());
    EXPECT_TRUE(
        std::regex_match(probe.printed(), std::regex(R"(\[permission\] system audio: could not check in \d+ ms\n)")))
        << probe.printed();
    // A probe that cannot check still ends with 0, unlike the tap without a helper, so only the
    // printed line tells the outcome.
    EXPECT_EQ(probe.status(), 0);
}

TEST_F(AudioChecksIntegration, TheProbeHearsItsToneSoCaptureIsAllowed) {
    AudioChecks::probePermission(checks.system);
    ASSERT_TRUE(checks.waitForEnd()) << checks.printed();
    // The whole output must be this one line, since a status of 0 alone would also fit a probe
    // that could not check.
    EXPECT_TRUE(std::regex_match(checks.printed(), std::regex(R"(\[permission\] system audio: allowed in \d+ ms\n)")))
        << checks.printed();
    EXPECT_EQ(checks.status(), 0);
}

}  // namespace
}  // namespace tolvex
