#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Audio/AudioRecorder.hpp"
#include "Dictation/DictationService.hpp"
#include "Text/Trim.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The service on the real recorder of a private sound server with two microphones: the default "mic" hears a
// 440 Hz tone, "other" one of 880 Hz.
class DictationRestartsOnPulseAudio : public DictationFixture {
protected:
    DictationRestartsOnPulseAudio() {
        micModule = text::trimmed(microphone("mic", "one"));
        microphone("other", "two");
        pulse.pactl({"set-default-source", "mic"});
        play("one", 440);
        play("two", 880);
        service.reset();
        service = makeService(capture);
    }

    std::string microphone(const std::string& name, const std::string& output) {
        return pulse.pactl(
            {"load-module", "module-remap-source", "master=" + output + ".monitor", "source_name=" + name});
    }

    void play(const std::string& output, int frequency) {
        const auto tone = (dir / ("tone-" + std::to_string(frequency) + ".wav")).string();
        ChildProcess sox("sox", {"-n", "-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32", tone, "synth",
                                 "60", "sine", std::to_string(frequency), "vol", "0.1"});
        EXPECT_EQ(sox.wait(), 0);
        players.push_back(
            std::make_unique<ChildProcess>("paplay", std::vector<std::string>{"--device=" + output, tone}));
    }

    // The indexes of this system's recordings on the server.
    std::vector<int> recordings() {
        std::vector<int> found;
        for (const auto& output : pulse.pactlJson({"list", "source-outputs"}))
            if (output["properties"].value("media.name", "") == "Tolvex microphone") found.push_back(output["index"]);
        return found;
    }

    // The frequency heard in the last tenth of a second.
    double hearing() {
        const auto last = capture->lastSamples(1600);
        return last.size() < 1600 ? 0 : frequencyOf(last, Dictation::sampleRate);
    }

    PulseAudioFixture pulse;
    std::shared_ptr<AudioRecorder> capture = std::make_shared<AudioRecorder>();
    std::vector<std::unique_ptr<ChildProcess>> players;
    std::string micModule;
};

TEST_F(DictationRestartsOnPulseAudio, UnloadingTheMicrophoneInUseRestartsOnTheNewDefaultAndTheRecordingGrowsOn) {
    service->toggle(std::nullopt);
    ASSERT_TRUE(recording());
    ASSERT_TRUE(runUntil([&] { return capture->recordedCount() >= 8000 && std::abs(hearing() - 440) < 20; }));
    const auto first = recordings();
    ASSERT_EQ(first.size(), 1u);
    pulse.pactl({"unload-module", micModule});
    const std::size_t before = capture->recordedCount();

    // Past the settle time the recorder starts again, on the other microphone. (The server moves the old recording
    // there too, but it is not the recorder's own choice of input.)
    ASSERT_TRUE(runUntil([&] { return recordings().size() == 1 && recordings() != first; }, 100ms));
    ASSERT_TRUE(runUntil([&] { return std::abs(hearing() - 880) < 20; }));
    ASSERT_TRUE(runUntil([&] { return capture->recordedCount() >= before + 16'000; }));
    EXPECT_EQ(service->phase(), DictationService::Phase::recording);

    service->toggle(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
    const auto samples = finishedRuns()[0].samples;
    ASSERT_GE(samples.size(), before + 16'000);
    // What the first microphone heard is still where it was.
    EXPECT_NEAR(frequencyOf(std::span(samples).subspan(before - 3200, 1600), Dictation::sampleRate), 440, 20);
    EXPECT_NEAR(frequencyOf(std::span(samples).last(1600), Dictation::sampleRate), 880, 20);
}

}  // namespace
}  // namespace tolvex::test
