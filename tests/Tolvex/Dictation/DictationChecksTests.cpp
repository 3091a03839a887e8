#include "Dictation/DictationChecks.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Dictation/DictationOverlay.hpp"
#include "Kit/Motion.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Phase = DictationService::Phase;

void run(const std::string& program, const std::vector<std::string>& arguments) {
    ChildProcess child(program, arguments);
    ASSERT_EQ(child.wait(), 0) << program;
}

// The checks over the service and its pill; their waits serve the main queue and move the clock on, and a stop
// ends in idle as soon as the recording reaches the transcription.
class DictationChecksTest : public DictationFixture {
protected:
    DictationChecksTest() {
        kit::setAnimationsEnabled(false);
        overlay = std::make_unique<DictationOverlay>(*state, *service);
        overlay->screens = [] { return std::vector<OverlayPlacement::Screen>{{{0, 0, 1280, 800}, {0, 0, 1280, 800}}}; };
        overlay->pointer = [] { return QPointF(1, 1); };
        service->finish = [this](std::vector<float>, std::int64_t run, std::stop_token) {
            MainQueue::shared()->post([this, run] {
                if (service->run() == run) service->setPhase(Phase::idle);
            });
        };
        checks = std::make_unique<DictationChecks>(*service, *overlay);
        checks->print = [this](const std::string& line) { lines.push_back(line); };
        checks->pause = [this](double seconds) {
            pauses.push_back(seconds);
            for (int i = 0; i < 50; ++i) {
                main->drain();
                if (clock.sleeperCount() > 0) clock.advance(100ms);
                std::this_thread::sleep_for(1ms);
            }
        };
        checks->pressWithControl = [this](std::uint16_t key) { keys.push_back(key); };
    }
    ~DictationChecksTest() override {
        checks.reset();
        overlay.reset();
    }

    // Whether the lines match the patterns, in order.
    static void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
        ASSERT_EQ(lines.size(), patterns.size()) << testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i] << "\nvs " << patterns[i];
    }

    std::unique_ptr<DictationOverlay> overlay;
    std::unique_ptr<DictationChecks> checks;
    std::vector<std::string> lines;
    std::vector<double> pauses;
    std::vector<std::uint16_t> keys;
};

const std::string frame =
    R"(frame \(\d+, \d+, \d+, 80\), on the active desktop true, app active (true|false), policy 1)";
const std::string recordingPill = "phase recording, window visible true, on screen 1, level 25, " + frame;
const std::string idlePill = "phase idle, window visible false, on screen 0, level 25, " + frame;

TEST_F(DictationChecksTest, TheStartCheckDescribesThePillAfterEachStartAndStop) {
    struct Case {
        int cycles;
        std::vector<std::string> patterns;
    };
    const auto start = [](int cycle) {
        return R"(\[dictation\] pill after the hotkey's start )" + std::to_string(cycle) + ": " + recordingPill;
    };
    const auto stop = [](int cycle) {
        return R"(\[dictation\] after the stop )" + std::to_string(cycle) + ": " + idlePill;
    };
    for (const auto& [cycles, patterns] : {
             Case{1, {start(1)}},
             Case{3, {start(1), stop(1), start(2), stop(2), start(3)}},
             Case{0, {start(1), stop(1)}},
         }) {
        lines.clear();
        const int startsBefore = recorder->starts;
        checks->startCheck(cycles);
        expectLines(lines, patterns);
        EXPECT_EQ(recorder->starts - startsBefore, std::max(cycles, 1)) << cycles;
        main->drain();
        EXPECT_EQ(service->phase(), Phase::idle) << cycles;
    }
}

TEST_F(DictationChecksTest, AStopThatNeverEndsStillGetsItsLineAfter150Polls) {
    service->finish = [](std::vector<float>, std::int64_t, std::stop_token) {};  // stays transcribing
    const auto serve = checks->pause;
    checks->pause = [&](double seconds) {
        if (service->phase() != Phase::transcribing) return serve(seconds);
        pauses.push_back(seconds);
        main->drain();
    };
    checks->startCheck(2);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].starts_with("[dictation] after the stop 1: phase transcribing")) << lines[1];
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 0.2), 150);
}

TEST_F(DictationChecksTest, TheSpacesCheckNeedsExactlyTwoKeyCodes) {
    for (const char* bad : {"123", "123,124,125", "left,right", "123,-4", "70000,1", ""}) {
        ScopedDebugEnvironment environment({{"TOLVEX_CHECK_SPACE_KEYS", bad}});
        lines.clear();
        checks->spacesCheck();
        EXPECT_EQ(lines, std::vector<std::string>{"[dictation] TOLVEX_CHECK_SPACE_KEYS=<there>,<back>"}) << bad;
        EXPECT_TRUE(keys.empty()) << bad;
        EXPECT_EQ(recorder->starts, 0) << bad;
    }
}

TEST_F(DictationChecksTest, TheSpacesCheckStartsOnBothDesktopsAndPressesTheKeysBetween) {
    struct Case {
        std::optional<std::string> keys;
        std::vector<std::uint16_t> pressed;
    };
    for (const auto& [list, pressed] : {
             Case{std::nullopt, {123, 124}},
             Case{"18,,19", {18, 19}},
         }) {
        ScopedDebugEnvironment environment({{"TOLVEX_CHECK_SPACE_KEYS", list}});
        lines.clear();
        keys.clear();
        pauses.clear();
        checks->spacesCheck();
        expectLines(lines, {R"(\[dictation\] pill on the first desktop: )" + recordingPill,
                            R"(\[dictation\] pill on the next desktop: )" + recordingPill});
        EXPECT_EQ(keys, pressed);
        EXPECT_EQ(pauses, (std::vector<double>{1.2, 0.5, 1.5, 1.2, 1.2}));
        EXPECT_EQ(service->phase(), Phase::idle);
    }
}

TEST_F(DictationChecksTest, AnUnreadableFileGivesOnlyTheFailedLine) {
    TempDir folder;
    std::ofstream(folder / "notes.wav") << "not sound at all";
    for (const auto& file : {folder / "notes.wav", folder / "missing.flac"}) {
        lines.clear();
        checks->dictate(file);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("[dictation] failed: ")) << lines[0];
        EXPECT_NE(lines[0].find(file.filename().string()), std::string::npos) << lines[0];
        EXPECT_EQ(service->phase(), Phase::idle);
    }
}

TEST(DictationSamples, SoundFilesComeBackAs16kHzMonoOfTheFirstChannel) {
    TempDir folder;
    struct Case {
        std::string name;
        int rate;
    };
    for (const auto& [name, rate] : {Case{"tone.wav", 44100}, Case{"tone.wav", 48000}, Case{"tone.flac", 44100},
                                     Case{"tone.flac", 48000}, Case{"tone.mp3", 44100}, Case{"tone.mp3", 48000}}) {
        const std::string what = name + " at " + std::to_string(rate);
        // Three seconds of 440 Hz on the left, 1000 Hz on the right.
        const auto wav = folder / ("source-" + std::to_string(rate) + ".wav");
        run("sox", {"-n", "-r", std::to_string(rate), "-c", "2", "-b", "16", wav.string(), "synth", "3", "sine", "440",
                    "sine", "1000", "vol", "0.5"});
        const auto file = folder / (std::to_string(rate) + name);
        if (name.ends_with(".mp3"))
            run("lame", {"--quiet", "-b", "128", wav.string(), file.string()});
        else
            run("sox", {wav.string(), file.string()});

        const auto samples = DictationChecks::samples(file);
        EXPECT_NEAR(double(samples.size()), 48000, 480) << what;
        const std::span middle(samples.data() + 8000, 32000);
        EXPECT_GT(amplitudeAt(middle, 440, 16000), 0.3) << what;
        EXPECT_LT(amplitudeAt(middle, 1000, 16000), 0.02) << what;
    }
}

TEST(DictationSamples, AFileThatIsNotSoundThrows) {
    TempDir folder;
    std::ofstream(folder / "text.mp3") << "hello";
    EXPECT_THROW(DictationChecks::samples(folder / "text.mp3"), std::runtime_error);
    EXPECT_THROW(DictationChecks::samples(folder / "none.wav"), std::runtime_error);
}

}  // namespace
}  // namespace tolvex::test
