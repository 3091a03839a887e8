#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Audio/AudioRecorder.hpp"
#include "Dictation/DictationService.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The service on the real recorder of a private sound server, whose default microphone hears a 440 Hz tone.
class DictationOnPulseAudio : public DictationFixture {
protected:
    DictationOnPulseAudio() {
        pulse.pactl({"load-module", "module-remap-source", "master=one.monitor", "source_name=mic"});
        pulse.pactl({"set-default-source", "mic"});
        const auto tone = (dir / "tone.wav").string();
        ChildProcess sox("sox", {"-n", "-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32", tone, "synth",
                                 "60", "sine", "440", "vol", "0.1"});
        EXPECT_EQ(sox.wait(), 0);
        player = std::make_unique<ChildProcess>("paplay", std::vector<std::string>{"--device=one", tone});
        service.reset();
        service = makeService(microphone);
    }

    PulseAudioFixture pulse;
    std::shared_ptr<AudioRecorder> microphone = std::make_shared<AudioRecorder>();
    std::unique_ptr<ChildProcess> player;
};

TEST_F(DictationOnPulseAudio, ARunHandsTheMicrophonesSamplesToFinish) {
    service->toggle(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return service->phase() == DictationService::Phase::recording; }));
    // Levels come as the microphone hears the tone.
    ASSERT_TRUE(runUntil([&] { return service->levels().back() > 0; }));
    ASSERT_TRUE(runUntil([&] { return microphone->recordedCount() >= 8000; }));
    service->toggle(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
    const auto samples = finishedRuns()[0].samples;
    ASSERT_GE(samples.size(), 8000u);
    EXPECT_NEAR(frequencyOf(std::span(samples).last(1600), Dictation::sampleRate), 440, 20);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The launch warm-up with the helper folder pointed at a folder of the test's own.
class WarmUp : public DictationFixture {
protected:
    WarmUp() { std::filesystem::create_directories(helpers); }
    ~WarmUp() override {
        service.reset();
        HelperBinaries::directory = previous;
    }

    // A whisper-cli that writes its arguments and the length of its input next to itself.
    void standInProgram() {
        const auto program = helpers / "whisper-cli";
        std::ofstream(program) << "#!/bin/sh\nwc -c > \"$(dirname \"$0\")/input.txt\"\n"
                                  "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    std::filesystem::path helpers = dir / "helpers";
    std::optional<std::filesystem::path> previous = std::exchange(HelperBinaries::directory, helpers);
};

TEST_F(WarmUp, RunsOncePerLaunchAndOnlyWhenLocalAndIdle) {
    struct Case {
        std::string name;
        std::function<void()> setUp;
        bool program;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"idle, local and installed", [] {}, true, true},
        {"no program", [] {}, false, false},
        {"cloud recognition",
         [&] {
             state->settings().store().save({{"dictationAsrProvider", "cloud"}});
         },
         true, false},
        {"dictation switched off",
         [&] {
             state->settings().store().save({{"dictationEnabled", false}});
         },
         true, false},
        {"the model missing", [&] { installModels(false, true); }, true, false},
        {"outside idle", [&] { service->showError("broken", 3.5); }, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        std::filesystem::remove_all(helpers);
        std::filesystem::create_directories(helpers);
        if (test.program) standInProgram();
        test.setUp();
        service->warmUp();
        EXPECT_EQ(service->warmedUp(), test.runs);
    }

    // The program arrives later: the next call runs it, once.
    fresh();
    std::filesystem::remove_all(helpers);
    std::filesystem::create_directories(helpers);
    service->warmUp();
    EXPECT_FALSE(service->warmedUp());
    standInProgram();
    service->warmUp();
    EXPECT_TRUE(service->warmedUp());
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(helpers / "arguments.txt"); }));
    std::filesystem::remove(helpers / "arguments.txt");
    service->warmUp();
    EXPECT_TRUE(waitFor([&] { return runningChildren().empty(); }));
    EXPECT_FALSE(std::filesystem::exists(helpers / "arguments.txt"));
    EXPECT_EQ(readFile(helpers / "input.txt"), "32044\n");  // a WAV header and one second of 16-bit samples
}

TEST_F(WarmUp, ArgumentsOfTheRun) {
    standInProgram();
    service->warmUp();
    ASSERT_TRUE(
        waitFor([&] { return std::filesystem::exists(helpers / "arguments.txt") && runningChildren().empty(); }));
    const auto model = state->models().whisperModels().dir() / state->models().whisperModels().model().name;
    EXPECT_EQ(readFile(helpers / "arguments.txt"), "-m\n" + model.string() + "\n-f\n-\n-l\nen\n-t\n4\n-nt\n");
}

// The real whisper-cli with the tiny model takes the sound it is given and ends by itself, leaving no child. It runs
// behind a script that keeps its exit status, since the warm-up has no use for it.
TEST_F(WarmUp, TheRealProgramTakesTheSoundAndEndsLeavingNoChild) {
    installTinyModels();
    const auto program = helpers / "whisper-cli";
    std::ofstream(program) << "#!/bin/sh\n\"" << (helperDir() / "whisper-cli").string() << "\" \"$@\"\n"
                           << "echo $? > \"$(dirname \"$0\")/status.txt\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    service->warmUp();
    ASSERT_TRUE(service->warmedUp());
    EXPECT_TRUE(
        waitFor([&] { return std::filesystem::exists(helpers / "status.txt") && runningChildren().empty(); }, 60s));
    EXPECT_EQ(readFile(helpers / "status.txt"), "0\n");
}

// A warm-up still at work when the service ends is stopped with it.
TEST_F(WarmUp, TheServicesEndStopsARunStillAtWork) {
    const auto program = helpers / "whisper-cli";
    std::ofstream(program) << "#!/bin/sh\ncat > /dev/null\nexec sleep 600\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    service->warmUp();
    ASSERT_TRUE(service->warmedUp());
    ASSERT_TRUE(waitFor([&] { return !runningChildren().empty(); }));
    service.reset();
    EXPECT_TRUE(runningChildren().empty());
}

}  // namespace
}  // namespace tolvex::test
