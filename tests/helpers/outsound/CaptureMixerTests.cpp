#include <gtest/gtest.h>

#include <vector>

#include "outsound/CaptureMixer.hpp"

namespace tolvex::outsound {
namespace {

constexpr CaptureMixer::Limits limits{.reserve = 4, .backlog = 10, .capacity = 20};

std::vector<float> mixed(CaptureMixer& mixer, std::size_t count) {
    std::vector<float> out(count, -99.0f);
    mixer.mix(out);
    return out;
}

std::vector<float> filled(std::size_t count, float value) { return std::vector<float>(count, value); }

TEST(CaptureMixer, ASourceJoinsOnceItHasItsReserve) {
    CaptureMixer mixer(limits);
    mixer.open(1);
    mixer.push(1, filled(3, 0.5f));
    EXPECT_EQ(mixed(mixer, 2), filled(2, 0.0f));  // below the reserve: silence, nothing taken
    mixer.push(1, filled(1, 0.5f));
    EXPECT_EQ(mixed(mixer, 4), filled(4, 0.5f));
}

TEST(CaptureMixer, SumsSourcesAndNeverWaitsForASilentOne) {
    CaptureMixer mixer(limits);
    mixer.open(1);
    mixer.open(2);
    mixer.open(3);  // never delivers
    mixer.push(1, filled(6, 0.25f));
    mixer.push(2, filled(6, 0.5f));
    EXPECT_EQ(mixed(mixer, 6), filled(6, 0.75f));
}

TEST(CaptureMixer, ASourceThatRunsDryAddsSilenceAndGathersItsReserveAgain) {
    CaptureMixer mixer(limits);
    mixer.open(1);
    mixer.push(1, filled(5, 1.0f));
    EXPECT_EQ(mixed(mixer, 6), (std::vector<float>{1, 1, 1, 1, 1, 0}));
    mixer.push(1, filled(3, 1.0f));
    EXPECT_EQ(mixed(mixer, 3), filled(3, 0.0f));
    mixer.push(1, filled(1, 1.0f));
    EXPECT_EQ(mixed(mixer, 4), filled(4, 1.0f));
}

TEST(CaptureMixer, AClosedSourceIsMixedToItsEndThenForgotten) {
    CaptureMixer mixer(limits);
    mixer.open(1);
    mixer.push(1, filled(2, 1.0f));
    mixer.close(1);
    EXPECT_EQ(mixed(mixer, 3), (std::vector<float>{1, 1, 0}));  // no reserve needed for the last samples
    EXPECT_EQ(mixer.sourceCount(), 0u);
    mixer.push(1, filled(5, 1.0f));
    EXPECT_EQ(mixed(mixer, 5), filled(5, 0.0f));
}

TEST(CaptureMixer, ASourceOpenedAgainKeepsWhatItHadWaiting) {
    // As when a program's stream moves to another output and its capture is replaced.
    CaptureMixer mixer(limits);
    mixer.open(7);
    mixer.push(7, filled(4, 1.0f));
    mixer.open(7);
    mixer.push(7, filled(2, 0.5f));
    EXPECT_EQ(mixed(mixer, 6), (std::vector<float>{1, 1, 1, 1, 0.5f, 0.5f}));
}

TEST(CaptureMixer, DropsWhatArrivesBeyondItsCapacityAndCutsABacklogBackToTheReserve) {
    CaptureMixer mixer(limits);
    mixer.open(1);
    std::vector<float> ramp(25);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
    mixer.push(1, ramp);  // 20 kept: 0 ... 19
    EXPECT_EQ(mixed(mixer, 2), (std::vector<float>{0, 1}));
    // 18 were left, more than the backlog of 10: only the newest 4 (the reserve) stay.
    EXPECT_EQ(mixed(mixer, 4), (std::vector<float>{16, 17, 18, 19}));
}

TEST(CaptureMixer, IgnoresSamplesOfUnknownSources) {
    CaptureMixer mixer(limits);
    mixer.push(9, filled(8, 1.0f));
    EXPECT_EQ(mixed(mixer, 4), filled(4, 0.0f));
}

TEST(Downmix, AveragesEachFrameAndAppliesTheGain) {
    std::vector<float> out;
    downmix(std::vector<float>{0.2f, 0.4f, -1.0f, 1.0f, 0.5f, 0.5f}, 2, 2.0f, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    downmix(std::vector<float>{0.25f}, 1, 1.0f, out);
    EXPECT_EQ(out, std::vector<float>{0.25f});
}

}  // namespace
}  // namespace tolvex::outsound
