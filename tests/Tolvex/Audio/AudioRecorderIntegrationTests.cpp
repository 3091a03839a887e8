#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Audio/AudioRecorder.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "Recognition/Dictation.hpp"
#include "Tolvex/Dictation/MicrophoneFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/SpokenAudio.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

constexpr double rate = Dictation::sampleRate;
constexpr double chunk = 4096 * rate / 48000;  // about 85 ms

std::span<const float> lastSeconds(const std::vector<float>& samples, double seconds) {
    return std::span(samples).last(std::min(samples.size(), static_cast<std::size_t>(seconds * rate)));
}

double median(std::vector<float> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::optional<std::string> errorKeyOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const ModelError& error) {
        return error.key().value_or("text: " + error.text());
    }
    return std::nullopt;
}

// What the recorder handed its consumers, and on which threads.
struct Delivered {
    std::mutex mutex;
    std::vector<float> streamed;
    std::size_t chunks = 0;
    std::chrono::steady_clock::time_point first, last;  // when the first and the last chunk came
    bool onCaptureThread = true;                        // every chunk came on a thread other than the test's
    std::vector<float> levels;                          // read on the main (test) thread only
    bool levelsOnMainThread = true;

    void listen(AudioRecorder& recorder) {
        const auto test = std::this_thread::get_id();
        recorder.setOnSamples([this, test](std::span<const float> chunk) {
            std::lock_guard guard(mutex);
            streamed.insert(streamed.end(), chunk.begin(), chunk.end());
            last = std::chrono::steady_clock::now();
            if (chunks++ == 0) first = last;
            onCaptureThread = onCaptureThread && std::this_thread::get_id() != test;
        });
        recorder.setOnLevel([this, test](float level) {
            levels.push_back(level);
            levelsOnMainThread = levelsOnMainThread && std::this_thread::get_id() == test;
        });
    }
    std::size_t chunkCount() {
        std::lock_guard guard(mutex);
        return chunks;
    }
};

using AudioRecorderTest = test::MicrophoneFixture;

TEST_F(AudioRecorderTest, KeepsAToneAtItsFrequencyAndLevelWithOneLevelPerChunk) {
    play(toneFile(440, 0.1));
    AudioRecorder recorder;
    Delivered delivered;
    delivered.listen(recorder);
    recorder.start(std::nullopt, false);
    EXPECT_TRUE(recorder.running());
    ASSERT_TRUE(test::waitFor([&] { return recorder.recordedCount() >= 1.5 * rate; }));
    const auto grown = recorder.recordedCount();
    ASSERT_TRUE(test::waitFor([&] { return recorder.recordedCount() > grown; }));
    const auto kept = recorder.stop();
    EXPECT_FALSE(recorder.running());

    EXPECT_EQ(kept, recorder.recordedSamples());
    const auto window = lastSeconds(kept, 1.0);
    EXPECT_NEAR(test::frequencyOf(window, rate), 440, 3);
    EXPECT_NEAR(test::rms(window), 0.1 / std::sqrt(2.0), 0.01);

    EXPECT_TRUE(runMainUntil([&] { return delivered.levels.size() == delivered.chunkCount(); }));
    std::this_thread::sleep_for(300ms);  // nothing more comes after the stop
    main->drain();
    std::lock_guard guard(delivered.mutex);
    EXPECT_EQ(delivered.streamed, kept);  // every kept chunk was streamed too
    EXPECT_EQ(delivered.levels.size(), delivered.chunks);
    EXPECT_TRUE(delivered.onCaptureThread);
    EXPECT_TRUE(delivered.levelsOnMainThread);
    // The meter reads 4 × RMS; chunks of about 85 ms make about a dozen levels a second.
    EXPECT_NEAR(median(delivered.levels), 4 * 0.1 / std::sqrt(2.0), 0.04);
    EXPECT_EQ(kept.size(), delivered.chunks * static_cast<std::size_t>(chunk));
}

TEST_F(AudioRecorderTest, WithoutKeepingStreamsEveryChunkAndKeepsNothing) {
    play(toneFile(440, 0.1));
    AudioRecorder recorder;
    recorder.setKeep(false);
    Delivered delivered;
    delivered.listen(recorder);
    recorder.appendSamples(std::vector<float>{1, 2, 3});
    recorder.start(std::nullopt, false);
    ASSERT_TRUE(test::waitFor([&] { return delivered.chunkCount() >= 20; }));
    EXPECT_TRUE(recorder.stop().empty());
    EXPECT_EQ(recorder.recordedCount(), 0u);

    std::lock_guard guard(delivered.mutex);
    EXPECT_TRUE(delivered.onCaptureThread);
    // Every chunk from the first to the last: as many samples as the time between them, and one chunk more.
    const double seconds = std::chrono::duration<double>(delivered.last - delivered.first).count();
    EXPECT_NEAR(static_cast<double>(delivered.streamed.size()), seconds * rate + chunk, 0.1 * rate);
    EXPECT_NEAR(test::frequencyOf(lastSeconds(delivered.streamed, 1.0), rate), 440, 3);
}

// The largest step between neighbouring samples: a tone's is small, a gap or a repeat in it makes a jump.
float largestStep(std::span<const float> samples) {
    float largest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

// A flush hands over what came since the last chunk without waiting for the next one, and the chunks after it go
// on where it ended: the tone runs through it without a gap.
TEST_F(AudioRecorderTest, AFlushHandsOverTheSoundSinceTheLastChunkAndLosesNone) {
    play(toneFile(440, 0.1));
    AudioRecorder recorder;
    recorder.start(std::nullopt, false);
    ASSERT_TRUE(test::waitFor([&] { return recorder.recordedCount() >= chunk; }));
    std::this_thread::sleep_for(50ms);  // well short of the next chunk
    const auto before = recorder.recordedCount();
    recorder.flush();
    const auto after = recorder.recordedCount();
    // The server sends its sound in quarter chunks: 50 ms bring at least one of them.
    EXPECT_GE(after - before, static_cast<std::size_t>(chunk / 4));
    EXPECT_LT(after - before, static_cast<std::size_t>(chunk));
    ASSERT_TRUE(test::waitFor([&] { return recorder.recordedCount() >= after + 2 * chunk; }));
    const auto kept = recorder.stop();
    const auto around = std::span(kept).subspan(before - 200, after - before + 400);
    // A 440 Hz tone at 0.1 moves at most 0.1 × 2π × 440 / 16000 ≈ 0.017 from one sample to the next.
    EXPECT_LT(largestStep(around), 0.025f);
}

// The first chunk of each start finds the buffer as the start left it: continued, or emptied.
TEST_F(AudioRecorderTest, ARestartKeepingSamplesAppendsAndOneWithoutStartsEmpty) {
    play(toneFile(440, 0.1));
    AudioRecorder recorder;
    std::atomic<bool> armed = false;
    std::atomic<std::size_t> countAtFirstChunk = 0;
    std::atomic<std::size_t> firstChunk = 0;
    recorder.setOnSamples([&](std::span<const float> chunk) {
        if (recorder.running() && armed.exchange(false)) {
            countAtFirstChunk = recorder.recordedCount();
            firstChunk = chunk.size();
        }
    });
    const auto record = [&](bool keepingSamples) {
        const auto before = recorder.recordedCount();
        armed = true;
        recorder.start(std::nullopt, keepingSamples);
        EXPECT_TRUE(test::waitFor([&] { return !armed && recorder.recordedCount() >= before + 8000; }));
        return recorder.stop();
    };

    const auto first = record(false);
    ASSERT_FALSE(first.empty());
    const auto continued = record(true);
    EXPECT_EQ(countAtFirstChunk, first.size() + firstChunk);
    ASSERT_GT(continued.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), continued.begin()));

    record(false);
    EXPECT_EQ(countAtFirstChunk, firstChunk.load());
}

TEST_F(AudioRecorderTest, SpeechKeepsItsPause) {
    // Two phrases with a second of silence between them.
    for (const char* name : {"hello", "again"}) std::filesystem::create_directory(folder / name);
    const auto hello = test::SpokenAudio::make(folder / "hello", "Hello there.", 0.0);
    const auto again = test::SpokenAudio::make(folder / "again", "And here we are again.", 0.0);
    std::vector<float> speech = hello.samples;
    speech.resize(speech.size() + static_cast<std::size_t>(rate), 0.0f);
    speech.insert(speech.end(), again.samples.begin(), again.samples.end());
    const auto file = folder / "speech.wav";
    std::ofstream(file, std::ios::binary) << Dictation::encodeWav(speech, Dictation::sampleRate);

    AudioRecorder recorder;
    recorder.start(std::nullopt, false);
    ASSERT_TRUE(test::waitFor([&] { return recorder.recordedCount() > 0; }));
    auto& player = play(file);
    EXPECT_EQ(player.wait(), 0);
    std::this_thread::sleep_for(500ms);
    const auto recorded = recorder.stop();

    // Stretches of 20 ms windows: the audible span and the quiet runs of at least 0.4 s inside it.
    struct Shape {
        double span = 0;
        std::vector<double> pauses;
    };
    const auto shape = [](const std::vector<float>& samples) {
        constexpr std::size_t window = rate / 50;
        std::vector<bool> loud;
        for (std::size_t at = 0; at + window <= samples.size(); at += window) {
            loud.push_back(test::rms(std::span(samples).subspan(at, window)) > 0.01);
        }
        const auto first = std::find(loud.begin(), loud.end(), true);
        const auto last = std::find(loud.rbegin(), loud.rend(), true).base();
        Shape result{static_cast<double>(last - first) / 50, {}};
        std::size_t quiet = 0;
        for (auto at = first; at < last; ++at) {
            if (!*at) {
                ++quiet;
                continue;
            }
            if (quiet >= 20) result.pauses.push_back(static_cast<double>(quiet) / 50);
            quiet = 0;
        }
        return result;
    };
    const auto played = shape(speech);
    const auto heard = shape(recorded);
    ASSERT_EQ(played.pauses.size(), 1u);
    ASSERT_EQ(heard.pauses.size(), 1u);
    EXPECT_NEAR(heard.pauses[0], played.pauses[0], 0.05);
    EXPECT_NEAR(heard.span, played.span, 0.05);
}

// The server is frozen while the start waits for it, and the stop comes meanwhile.
TEST_F(AudioRecorderTest, AStopDuringAStartLeavesNothingRecording) {
    ManualClock clock;
    AudioRecorder recorder(clock);
    recorder.start(std::nullopt, false);  // the lane is connected now
    recorder.stop();
    ASSERT_TRUE(test::waitFor([&] { return recordings().size() == 0; }));

    pulse.stopDaemon();
    auto start = Task<void>::spawn([&] { recorder.start(std::nullopt, false); });
    clock.waitForSleepers(1);
    std::this_thread::sleep_for(200ms);  // for the start's body to reach the frozen server
    recorder.stop();
    pulse.continueDaemon();
    EXPECT_EQ(errorKeyOf([&] { start.get(); }), std::nullopt);
    EXPECT_FALSE(recorder.running());
    EXPECT_TRUE(test::waitFor([&] { return recordings().size() == 0; }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(recordings().size(), 0u);
    EXPECT_FALSE(recorder.running());
}

TEST_F(AudioRecorderTest, AFrozenServerGivesNotAnsweringAndTheNextStartRecordsOnAFreshLane) {
    const test::TempDir logs;
    test::ScopedDebugEnvironment debug({{"XDG_DATA_HOME", logs.path().string()}});
    play(toneFile(440, 0.1));
    ManualClock clock;
    AudioRecorder recorder(clock);
    struct Thaw {
        test::PulseAudioFixture& pulse;
        ~Thaw() { pulse.continueDaemon(); }  // before the recorder waits for its stuck lane
    } thaw{pulse};

    pulse.stopDaemon();
    auto hung = Task<void>::spawn([&] { recorder.start(std::nullopt, false); });
    clock.waitForSleepers(1);
    clock.advance(5s);
    EXPECT_EQ(errorKeyOf([&] { hung.get(); }), "err.micNotAnswering");
    EXPECT_FALSE(recorder.running());
    const auto log = test::readFile(logs / "Tolvex" / "exceptions.log");
    EXPECT_NE(log.find("the input default did not answer in 5.0 s: left to PulseAudio\n"), std::string::npos) << log;

    pulse.continueDaemon();
    auto next = Task<void>::spawn([&] { recorder.start(std::nullopt, false); });
    ASSERT_TRUE(test::waitFor([&] { return next.done(); }));  // the clock stands still: no deadline helps it
    EXPECT_EQ(errorKeyOf([&] { next.get(); }), std::nullopt);
    EXPECT_TRUE(test::waitFor([&] { return recorder.recordedCount() >= 0.5 * rate; }));

    // The stuck start ends once the server answers, and takes its recording and its connection with it.
    const auto connections = [&] {
        const auto text = pulse.pactl({"list", "clients"});
        std::size_t found = 0;
        for (auto at = text.find("application.name = \"Tolvex\""); at != std::string::npos;
             at = text.find("application.name = \"Tolvex\"", at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_TRUE(test::waitFor([&] { return connections() == 1 && recordings().size() == 1; }));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(connections(), 1u);
    EXPECT_EQ(recordings().size(), 1u);
    EXPECT_TRUE(recorder.running());
    recorder.stop();
}

struct Interruption {
    const char* name;
    // Acts on the server while a recording runs: `micModule` made the source it records, `recording` is its index.
    std::function<void(test::PulseAudioFixture& pulse, const std::string& micModule, const std::string& recording)> act;
};

class AudioRecorderInterruptionTest : public test::MicrophoneFixture,
                                      public ::testing::WithParamInterface<Interruption> {};

TEST_P(AudioRecorderInterruptionTest, TellsTheOwnerOnceOnTheMainThreadAndDoesNotRestart) {
    loadSource("other", "two.monitor", "Other microphone");
    AudioRecorder recorder;
    int interruptions = 0;
    bool onMainThread = false;
    const auto test = std::this_thread::get_id();
    recorder.setOnInterrupted([&, test] {
        ++interruptions;
        onMainThread = std::this_thread::get_id() == test;
    });
    recorder.start(std::nullopt, false);
    const auto ours = recordings();
    ASSERT_EQ(ours.size(), 1u);
    GetParam().act(pulse, micModule, ours[0]);
    EXPECT_TRUE(runMainUntil([&] { return interruptions > 0; }));
    std::this_thread::sleep_for(500ms);
    main->drain();
    EXPECT_EQ(interruptions, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(recorder.running());  // nominally, until its owner stops or restarts it
    if (std::string(GetParam().name) != "ServerKilled") {
        EXPECT_LE(recordings().size(), 1u);
    }
    recorder.stop();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, AudioRecorderInterruptionTest,
    ::testing::Values(
        Interruption{"SourceUnloaded",
                     [](test::PulseAudioFixture& pulse, const std::string& micModule, const std::string&) {
                         pulse.pactl({"unload-module", micModule});
                     }},
        Interruption{"StreamMoved",
                     [](test::PulseAudioFixture& pulse, const std::string&, const std::string& recording) {
                         pulse.pactl({"move-source-output", recording, "other"});
                     }},
        Interruption{"ServerKilled", [](test::PulseAudioFixture& pulse, const std::string&,
                                        const std::string&) { pulse.killDaemon(); }}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

TEST_F(AudioRecorderTest, WithoutAMicrophoneItIsNoMicInput) {
    struct Case {
        const char* name;
        std::optional<std::string> uid;
        std::function<void()> prepare;
    };
    for (const auto& [name, uid, prepare] : std::vector<Case>{
             {"an unknown source", "no-such-source", [] {}},
             {"the default is an output's monitor", std::nullopt,
              [this] {
                  pulse.pactl({"set-default-source", "one.monitor"});
              }},
             {"no server", std::nullopt, [this] { pulse.killDaemon(); }},
         }) {
        prepare();
        AudioRecorder recorder;
        EXPECT_EQ(errorKeyOf([&] { recorder.start(uid, false); }), "err.noMicInput") << name;
        EXPECT_FALSE(recorder.running()) << name;
    }
}

}  // namespace
}  // namespace tolvex
