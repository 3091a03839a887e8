/*
 * Plays speech through the speech object's own player into a private sound daemon and judges it by
 * what a recorder hears on the sink's monitor. The fixture has the recorder running before a test
 * speaks; the tests then run the speaking calls as tasks, wait for them, and read the growing file
 * as loudness per tenth of a second. Time is real here, so the bounds leave room for latency.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

// The speech object's own local player on a private PulseAudio daemon, its default sink recorded.
class SpeechSink : public SpeechFixture {
protected:
    SpeechSink() {
        live = false;
        // The path goes in as $0, so the shell does not parse it as script text, and exec puts
        // parec in the shell's own process, so ending the child ends the recorder.
        monitor_ = std::make_unique<ChildProcess>(
            "sh", std::vector<std::string>{"-c",
                                           "exec parec --device=one.monitor --format=float32le --rate=16000 "
                                           "--channels=1 --latency-msec=20 > \"$0\"",
                                           heardFile().string()});
        // 3200 bytes are 800 floats, or 50 ms: from here on the recorder runs and the start of a
        // sound is not missed.
        EXPECT_TRUE(waitFor([&] { return readFile(heardFile()).size() > 3200; }));
    }

    std::filesystem::path heardFile() const { return dir.path() / "heard.raw"; }

    // The root mean square of what was heard in each tenth of a second.
    std::vector<double> loudness() const {
        const std::string bytes = readFile(heardFile());
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        std::vector<double> tenths;
        // 1600 samples are 0.1 s at 16000 a second. An unfinished tail is left out: 0.95 s gives
        // nine values.
        for (std::size_t start = 0; start + 1600 <= samples.size(); start += 1600)
            tenths.push_back(rms(std::span(samples).subspan(start, 1600)));
        return tenths;
    }

    std::size_t loudTenths() const {
        const auto tenths = loudness();
        return std::ranges::count_if(tenths, [](double level) { return level > 0.1; });
    }

    // Declared before monitor_, so the daemon is up before the recorder starts and goes down after
    // it.
    PulseAudioFixture pulse_;
    std::unique_ptr<ChildProcess> monitor_;
};

TEST_F(SpeechSink, APreviewWithoutARunIsHeardOnTheSinkAndEndsOnceWithTrue) {
    voices.script({SpeechTestAnswer{{1500}}});
    const auto start = std::chrono::steady_clock::now();
    auto call =
        Task<bool>::spawn([this](std::stop_token stop) { return speech->preview("supertonic:F2", "en", {}, stop); });
    runUntil([&] { return call.done(); });
    EXPECT_TRUE(call.get());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);
    EXPECT_TRUE(helper->plays.empty());
    // Leaves time for a second end to arrive, which the drain would then count.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(main->drain(), 0u) << "the end is told once";
    // 1500 ms of tone fill 15 tenths; the margin covers edges that share a tenth with silence.
    EXPECT_NEAR(static_cast<double>(loudTenths()), 15, 2);
}

TEST_F(SpeechSink, ASecondSayStopsTheTextThatPlays) {
    voices.script({SpeechTestAnswer{{4000}}});
    auto first = Task<bool>::spawn([this](std::stop_token stop) { return speech->say("Read this.", "en", stop); });
    // Half a second heard of a 4 s tone leaves about 3.5 s to cut.
    runUntil([&] { return loudTenths() >= 5; });
    auto second = Task<bool>::spawn([this](std::stop_token stop) { return speech->say("And this.", "en", stop); });
    runUntil([&] { return first.done() && second.done(); });
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    const std::size_t atStop = loudness().size();
    std::this_thread::sleep_for(1s);
    const auto tenths = loudness();
    // Three tenths are allowed for sound already on its way; at least six new ones mean that three
    // or more are checked.
    ASSERT_GT(tenths.size(), atStop + 5);
    for (std::size_t tenth = atStop + 3; tenth < tenths.size(); ++tenth) EXPECT_LT(tenths[tenth], 0.01) << tenth;
}

}  // namespace
}  // namespace tolvex::test
