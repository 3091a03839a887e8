#include <gtest/gtest.h>

#include <pulse/volume.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Platform/ProcessInfo.hpp"
#include "SpeechOutput/OutsoundTap.hpp"
#include "Tolvex/InterpreterService/InterpreterEndToEnd.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

// The speech object in real time, playing and ducking through the real outsound (playback only) on a private
// PulseAudio daemon that remembers each program's volume, as desktops do. The helper's speaking events reach the
// object on the main queue, as the interpreter service passes them on.
class SpeechOutsound : public SpeechFixture {
protected:
    // With `realVoice`, the real speech server speaks over the small voice model folder that scripts/setup makes.
    explicit SpeechOutsound(bool realVoice = false) {
        pulse_.pactl({"load-module", "module-stream-restore"});
        speechClock = &Clock::real();
        if (realVoice) voiceFiles = testVoiceModel(dir.path() / "models");
        build();
        tap_ = std::make_shared<OutsoundTap>(
            helperDir() / "outsound", false, platform::ProcessInfo::environment(), [](std::vector<float>) {},
            [this](const OutsoundTap::Event& event) {
                if (const auto* speaking = std::get_if<OutsoundTap::Speaking>(&event)) {
                    main->post([this, active = speaking->active] {
                        events_.push_back(active);
                        speech->helperSpeaking(active);
                        speakingAtEvents_.push_back(speech->speaking());
                    });
                }
            });
        speech->tap = [this] { return std::shared_ptr<OutsoundHelper>(tap_); };
    }

    ~SpeechOutsound() override {
        speech.reset();
        tap_->stop();
    }

    // Records the default sink's monitor at 16 kHz until the test ends.
    void listen() {
        monitor_ = std::make_unique<ChildProcess>(
            "sh", std::vector<std::string>{"-c",
                                           "exec parec --device=one.monitor --format=float32le --rate=16000 "
                                           "--channels=1 --latency-msec=20 > \"$0\"",
                                           (dir.path() / "heard.raw").string()});
        ASSERT_TRUE(waitFor([&] { return readFile(dir.path() / "heard.raw").size() > 3200; }));
    }

    static constexpr int withinBurstMs = 200;

    // The loud stretches of what was heard, as (start, length) in milliseconds, judged in steps of 10 ms.
    std::vector<std::pair<int, int>> bursts() const {
        const std::string bytes = readFile(dir.path() / "heard.raw");
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        std::vector<std::pair<int, int>> found;
        bool loud = false;
        for (std::size_t start = 0; start + 160 <= samples.size(); start += 160) {
            const bool now = rms(std::span(samples).subspan(start, 160)) > 0.05;
            const int ms = static_cast<int>(start / 16);
            // A quiet stretch shorter than any pause between sentences (a word's pause, or the sound server
            // catching up on a busy machine) stays inside its burst.
            const bool resumes = !found.empty() && ms - (found.back().first + found.back().second) < withinBurstMs;
            if (now && !loud && !resumes) found.emplace_back(ms, 0);
            if (now) found.back().second = ms + 10 - found.back().first;
            loud = now;
        }
        return found;
    }
    // The bursts once `count` have come and the recording has gone on quietly past the last, so that none is still
    // on its way through the sound server; as they are at the wait's limit otherwise.
    std::vector<std::pair<int, int>> burstsOnceQuiet(std::size_t count) const {
        const auto recordedMs = [&] {
            return static_cast<int>(readFile(dir.path() / "heard.raw").size() / sizeof(float) / 16);
        };
        waitFor(
            [&] {
                const auto found = bursts();
                return found.size() >= count &&
                       recordedMs() >= found.back().first + found.back().second + 2 * withinBurstMs;
            },
            std::chrono::seconds(30));
        return bursts();
    }

    // The volume of the first channel of the stream of the program called `name`; none without one.
    std::optional<pa_volume_t> volumeOf(const std::string& name) const {
        for (const auto& input : pulse_.pactlJson({"list", "sink-inputs"})) {
            if (input["properties"].value("application.name", "") == name)
                return input["volume"].begin().value()["value"].get<pa_volume_t>();
        }
        return std::nullopt;
    }

    std::unique_ptr<ChildProcess> playMusic() {
        const auto file = dir.path() / "music.wav";
        if (!std::filesystem::exists(file))
            std::ofstream(file, std::ios::binary) << SpeechWav::data(sine(1000, 48000, 60, 0.3), 48000);
        auto player = std::make_unique<ChildProcess>(
            "paplay", std::vector<std::string>{"--client-name=music", "--device=one", file.string()});
        EXPECT_TRUE(waitFor([&] { return volumeOf("music").has_value(); })) << "the music does not play";
        return player;
    }

    PulseAudioFixture pulse_;
    std::shared_ptr<OutsoundTap> tap_;
    std::unique_ptr<ChildProcess> monitor_;
    std::vector<bool> events_;            // the helper's speaking events, in order
    std::vector<bool> speakingAtEvents_;  // the object's `speaking` after each
};

TEST_F(SpeechOutsound, EnqueuedSentencesComeOutOfTheSinkInOrderWithTheirPause) {
    listen();
    voices.script({SpeechTestAnswer{{400}}, SpeechTestAnswer{{800}}, SpeechTestAnswer{{1200}}});
    speech->enqueue(1, "Раз.", "ru");
    speech->enqueue(2, "Два.", "ru");
    speech->enqueue(3, "Три.", "ru");
    runUntil([&] { return events_.size() == 6 && !speech->working(); });
    EXPECT_EQ(events_, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(speakingAtEvents_, events_);
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    const auto heard = burstsOnceQuiet(3);
    ASSERT_EQ(heard.size(), 3u) << testing::PrintToString(heard);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(heard[i].second, 400 * (i + 1), 40) << i;
    for (std::size_t i = 1; i < 3; ++i) {
        const int gap = heard[i].first - heard[i - 1].first - heard[i - 1].second;
        EXPECT_GE(gap, 240) << i;
        EXPECT_LE(gap, 500) << i;
    }
}

TEST_F(SpeechOutsound, DuckingLowersOtherSoundAndTheVoiceSwitchedOffGivesItsLevelBack) {
    auto music = playMusic();
    speech->syncDuck();
    EXPECT_TRUE(waitFor([&] { return volumeOf("music") == pa_sw_volume_from_linear(0.2); }));

    settings({{"interpreterTtsEnabled", false}});
    speech->syncDuck();
    EXPECT_TRUE(waitFor([&] { return volumeOf("music") == PA_VOLUME_NORM; }));

    // The program's next stream starts at its own level too.
    music.reset();
    ASSERT_TRUE(waitFor([&] { return !volumeOf("music"); }));
    music = playMusic();
    EXPECT_EQ(volumeOf("music"), PA_VOLUME_NORM);
}

class SpeechRealVoice : public SpeechOutsound {
protected:
    SpeechRealVoice() : SpeechOutsound(true) {}
};

TEST_F(SpeechRealVoice, RussianSentencesAreSynthesisedByTheServerAndHeardInOrder) {
    ASSERT_TRUE(state->models().supertonicModels().isInstalled());
    listen();
    speech->enqueue(1, "Раз.", "ru");
    speech->enqueue(2, "Два два.", "ru");
    speech->enqueue(3, "Три три три.", "ru");
    runUntil([&] { return events_.size() == 6 && !speech->working(); });
    EXPECT_EQ(events_, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(speakingAtEvents_, events_);
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(played.size(), 3u);
    const auto heard = burstsOnceQuiet(3);
    ASSERT_EQ(heard.size(), 3u) << testing::PrintToString(heard);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(heard[i].second, played[i] / 48.0, 40) << i;
    EXPECT_LT(played[0], played[1]);
    EXPECT_LT(played[1], played[2]);
    for (std::size_t i = 1; i < 3; ++i) {
        const int gap = heard[i].first - heard[i - 1].first - heard[i - 1].second;
        EXPECT_GE(gap, 240) << i;
        EXPECT_LE(gap, 500) << i;
    }
}

TEST_F(SpeechRealVoice, APreviewWithoutARunPlaysOnTheLocalPlayerAndEndsOnceWithTrue) {
    live = false;
    listen();
    auto call =
        Task<bool>::spawn([this](std::stop_token stop) { return speech->preview("supertonic:F3", "ru", {}, stop); });
    runUntil([&] { return call.done(); });
    EXPECT_TRUE(call.get());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(main->drain(), 0u) << "the end is told once";
    EXPECT_TRUE(events_.empty()) << "the helper is not used";
    const auto heard = burstsOnceQuiet(1);
    ASSERT_EQ(heard.size(), 1u) << testing::PrintToString(heard);
    EXPECT_GT(heard[0].second, 1000);
}

}  // namespace
}  // namespace tolvex::test
