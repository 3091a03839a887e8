// The audio checks' lines over a record whose tap and probe answer what each case scripts.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "DebugRecorder.hpp"
#include "SelfCheck/AudioChecks.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using test::Recorder;

// A tap that has already delivered what it was given when it is made, and notes its stop.
class ScriptedTap final : public OutsoundHelper {
public:
    // Keeps a reference to the recorder's list, so the recorder must outlive the tap.
    explicit ScriptedTap(std::vector<std::string>& calls) : calls_(calls) {}
    bool isRunning() const override { return true; }
    void play(std::span<const float>) override {}
    void stopSpeaking() override {}
    void duck(bool, double) override {}
    // The stop goes into the same list as the printed lines and pauses, which lets a test check
    // its place among them.
    void stop() override { calls_.push_back("stop tap"); }

private:
    std::vector<std::string>& calls_;
};

// Takes the recorder's system and replaces the helper's path, the process list and the tap. The
// batches and events are copied into the tap's maker, while the recorder is held by reference and
// must outlive the returned system.
DebugSystem withTap(Recorder& recorder, std::vector<std::vector<float>> batches,
                    std::vector<OutsoundTap::Event> events) {
    DebugSystem system = recorder.system();
    system.outsoundBinary = [] { return std::filesystem::path("/opt/helpers/outsound"); };
    system.audioProcesses = [] { return "paplay (pid 7, out)"; };
    system.makeTap = [&recorder, batches, events](const std::filesystem::path&,
                                                  const std::function<void(std::vector<float>)>& onAudio,
                                                  const std::function<void(const OutsoundTap::Event&)>& onEvent) {
        // All audio and then all events are delivered before the check even receives its tap, so
        // the event lines come ahead of its first pause.
        for (const auto& batch : batches) onAudio(batch);
        for (const auto& event : events) onEvent(event);
        return std::make_unique<ScriptedTap>(recorder.calls);
    };
    return system;
}

TEST(AudioChecks, TheReportCountsEverySampleAndTheLoudestOfEitherSignAndTheEventsAreNamed) {
    Recorder recorder;
    // The samples add up to 16000 + 0 + 8000 = 24000, reported as 1.5 s, which is 16000 samples a
    // second. The loudest is -0.5, so the peak of 0.5000 shows that the sign is dropped, and the
    // empty batch adds nothing.
    const std::vector<std::vector<float>> batches{
        std::vector<float>(16000, -0.5F), {}, std::vector<float>(8000, 0.25F)};
    const std::vector<OutsoundTap::Event> events{OutsoundTap::Speaking{true}, OutsoundTap::Error{"no sink"},
                                                 OutsoundTap::Exited{{platform::Process::Reason::exit, 3}}};
    // The two blanks between the arguments must come back unchanged in the printed lines.
    const std::string command = "/nonexistent/player a  b";
    AudioChecks::tap(command, withTap(recorder, batches, events));
    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(recorder.calls.size(), 11U) << testing::PrintToString(recorder.calls);
    EXPECT_EQ(std::vector(recorder.calls.begin(), recorder.calls.begin() + 4),
              (std::vector<std::string>{"[tap] event: speaking(true)", "[tap] event: error(\"no sink\")",
                                        "[tap] event: exited(3)", "pause 1.5"}));
    // Only the start is compared, as the reason after the colon is the system's own text.
    EXPECT_TRUE(recorder.calls[4].starts_with("[tap] could not run " + command + ": ")) << recorder.calls[4];
    // The 2.0 s are the two pauses of 1 after the failed start; the earlier pause of 1.5 is not
    // counted. The tap is stopped before the report is printed.
    EXPECT_EQ(std::vector(recorder.calls.begin() + 5, recorder.calls.end()),
              (std::vector<std::string>{
                  "pause 1", "[tap] playing or recording now: paplay (pid 7, out)", "pause 1", "stop tap",
                  "[tap] " + command + ": ran 2.0 s, exit none; tap heard 1.5 s, peak 0.5000", "exit 0"}));
}

TEST(AudioChecks, ATapThatHearsNothingReportsZeroAndOneThatCannotStartEndsWithOne) {
    Recorder silent;
    AudioChecks::tap("/nonexistent/player", withTap(silent, {}, {}));
    // Guards the subtraction below, which would wrap round for a shorter list because sizes are
    // unsigned.
    ASSERT_GE(silent.calls.size(), 2U);
    EXPECT_EQ(silent.calls[silent.calls.size() - 2],
              "[tap] /nonexistent/player: ran 2.0 s, exit none; tap heard 0.0 s, peak 0.0000");
    Recorder failing;
    DebugSystem system = withTap(failing, {}, {});
    system.makeTap = [](const std::filesystem::path&, const std::function<void(std::vector<float>)>&,
                        const std::function<void(const OutsoundTap::Event&)>&) -> std::unique_ptr<OutsoundHelper> {
        // The message joins the given text and the system's text for ENOENT, and the check prints
        // it after "failed: ". The list then shows no pause and no run, just the exit with 1.
        throw std::system_error(ENOENT, std::generic_category(), "outsound");
    };
    AudioChecks::tap("/usr/bin/true", system);
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"[tap] failed: outsound: No such file or directory", "exit 1"}));
}

TEST(AudioChecks, TheProbesAnswerNamesThePermissionAndItsTime) {
    struct Case {
        std::optional<bool> permitted;
        std::string line;
    };
    // An empty optional means that the probe got no answer, which is kept apart from a refusal.
    // All three outcomes end with 0.
    for (const auto& [permitted, line] : {
             Case{true, "[permission] system audio: allowed in 1234 ms"},
             Case{false, "[permission] system audio: denied in 1234 ms"},
             Case{std::nullopt, "[permission] system audio: could not check in 1234 ms"},
         }) {
        Recorder recorder;
        DebugSystem system = withTap(recorder, {}, {});
        system.probeOutsound = [&recorder, permitted](const std::filesystem::path&,
                                                      const std::function<void(std::optional<bool>)>& then) {
            // 1234567 µs are 1234.567 ms, and the expected 1234 shows that the fraction is cut
            // off, as rounding would give 1235.
            recorder.time += 1234567us;
            then(permitted);
        };
        AudioChecks::probePermission(system);
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{line, "exit 0"}));
    }
}

}  // namespace
}  // namespace tolvex
