#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/PulsePlayer.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/SinkMonitor.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex::platform {
namespace {

using namespace std::chrono_literals;

class PulsePlayerReal : public testing::Test {
protected:
    // Records the default sink's monitor at 16 kHz until the test ends.
    void listen() { ASSERT_TRUE(monitor_.start()); }

    std::vector<float> heard() const { return monitor_.samples(); }

    // The loudest 440 Hz amplitude over half-second windows of what was heard.
    double loudestTone() const {
        const auto samples = heard();
        double loudest = 0;
        for (std::size_t start = 0; start + 8000 <= samples.size(); start += 4000)
            loudest = std::max(loudest, test::amplitudeAt(std::span(samples).subspan(start, 8000), 440, 16000));
        return loudest;
    }

    test::PulseAudioFixture pulse_;
    test::TempDir folder_;
    test::SinkMonitor monitor_{folder_.path() / "heard.raw"};
};

TEST_F(PulsePlayerReal, TheSamplesAreHeardOnTheSinkAndTheEndIsToldOnceAfterThem) {
    listen();
    std::atomic<int> ends = 0;
    PulsePlayer player;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(player.play(
                  test::sine(440, 48000, 1.0, 0.4), 48000, [&ends] { ++ends; }, 2s),
              0);
    EXPECT_TRUE(player.playing());
    ASSERT_TRUE(test::waitFor([&] { return ends > 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    EXPECT_FALSE(player.playing());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(loudestTone(), 0.4, 0.05);
}

TEST_F(PulsePlayerReal, AClosedPlayerFallsSilentAndTellsNoEnd) {
    listen();
    std::atomic<int> ends = 0;
    PulsePlayer player;
    ASSERT_EQ(player.play(
                  test::sine(440, 48000, 3.0, 0.4), 48000, [&ends] { ++ends; }, 2s),
              0);
    std::this_thread::sleep_for(300ms);
    player.close();
    EXPECT_FALSE(player.playing());
    const std::size_t atClose = heard().size();
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(ends, 0);
    const auto after = heard();
    ASSERT_GT(after.size(), atClose + 16000);
    const std::span<const float> late(after.data() + atClose + 4000, after.size() - atClose - 4000);
    EXPECT_LT(test::amplitudeAt(late, 440, 16000), 0.01);
}

TEST_F(PulsePlayerReal, APausedPlayerHoldsItsPlaceAndGoesOnFromIt) {
    listen();
    std::atomic<int> ends = 0;
    PulsePlayer player;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(player.play(
                  test::sine(440, 24000, 1.0, 0.4), 24000, [&ends] { ++ends; }, 2s),
              0);
    std::this_thread::sleep_for(400ms);
    player.setPaused(true);
    std::this_thread::sleep_for(200ms);
    const double held = player.playedSeconds();
    EXPECT_GT(held, 0.2);
    EXPECT_LT(held, 0.7);
    std::this_thread::sleep_for(1000ms);
    EXPECT_NEAR(player.playedSeconds(), held, 0.02);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(player.playing());
    player.setPaused(false);
    ASSERT_TRUE(test::waitFor([&] { return ends > 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2000ms);  // one second of sound and one held
    EXPECT_NEAR(player.playedSeconds(), 1.0, 0.1);
}

TEST_F(PulsePlayerReal, WithoutAServerOrSamplesNothingPlays) {
    PulsePlayer empty;
    EXPECT_NE(empty.play(
                  {}, 48000, [] {}, 2s),
              0);
    pulse_.killDaemon();
    PulsePlayer player;
    EXPECT_NE(player.play(
                  test::sine(440, 48000, 1.0, 0.4), 48000, [] {}, 2s),
              0);
    EXPECT_FALSE(player.playing());
}

}  // namespace
}  // namespace tolvex::platform
