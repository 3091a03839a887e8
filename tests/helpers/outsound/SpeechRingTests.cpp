/*
 * Checks the way of speech from raw payload bytes to playback: speechSamples turns bytes into
 * scaled floats or refuses them, and a SpeechRing hands pushed samples out in order, then gives
 * silence once it runs dry. A push reports how many samples it took, which is how the tests see a
 * full ring.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "outsound/SpeechRing.hpp"

namespace tolvex::outsound {
namespace {

std::string payload(const std::vector<float>& samples) {
    std::string bytes(samples.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<float> pulled(SpeechRing& ring, std::size_t count) {
    // -9 is outside the range of samples, so a place that pull leaves unwritten shows up instead
    // of passing for silence.
    std::vector<float> out(count, -9.0f);
    ring.pull(out);
    return out;
}

TEST(SpeechSamples, ScalesByTheSpeechGainWithinMinusOneToOne) {
    const auto samples = speechSamples(payload({0.9f, -0.5f, 0.0f, -1.0f, 0.5f}));
    ASSERT_TRUE(samples);
    // The gain is 1.15: 0.5 becomes 0.575, while 0.9 would be 1.035 and -1 would be -1.15, so both
    // are held at the limit.
    const std::vector<float> expected{1.0f, -0.575f, 0.0f, -1.0f, 0.575f};
    ASSERT_EQ(samples->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ((*samples)[i], expected[i]) << i;
}

TEST(SpeechSamples, AcceptsOnlyWholeSamplesUpToTheLargestPayload) {
    EXPECT_EQ(speechSamples(std::string(4, '\0')), std::vector<float>{0.0f});
    // 115'200'004 bytes are 28'800'001 whole samples, so that size is refused for its length
    // alone.
    for (const std::size_t size : {0u, 3u, 5u, 6u, 115'200'004u}) {
        EXPECT_FALSE(speechSamples(std::string(size, '\0'))) << size;
    }
}

TEST(SpeechRing, PlaysInOrderThenSilence) {
    SpeechRing ring;
    EXPECT_EQ(ring.push(std::vector<float>{0.1f, 0.2f}), 2u);
    EXPECT_EQ(ring.push(std::vector<float>{0.3f}), 1u);
    EXPECT_EQ(ring.waiting(), 3u);
    EXPECT_EQ(pulled(ring, 5), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.0f, 0.0f}));
    EXPECT_EQ(ring.waiting(), 0u);
}

TEST(SpeechRing, KeepsSixtySecondsAndDropsTheRest) {
    SpeechRing ring;
    EXPECT_EQ(ring.push(std::vector<float>(48000, 0.5f)), 48000u);
    // Seventy seconds more: only what fits behind the second already waiting.
    const std::vector<float> seventySeconds(70 * 48000, 0.25f);
    EXPECT_EQ(ring.push(seventySeconds), SpeechRing::capacity - 48000);
    EXPECT_EQ(ring.waiting(), SpeechRing::capacity);
    EXPECT_EQ(ring.push(std::vector<float>{1.0f}), 0u);
}

TEST(SpeechRing, WrapsAroundItsEnd) {
    SpeechRing ring;
    // Filling and emptying all but two places brings the ring near its end, so the five samples
    // run across it.
    ring.push(std::vector<float>(SpeechRing::capacity - 2, 0.0f));
    pulled(ring, SpeechRing::capacity - 2);
    ring.push(std::vector<float>{1, 2, 3, 4, 5});
    EXPECT_EQ(pulled(ring, 6), (std::vector<float>{1, 2, 3, 4, 5, 0}));
}

TEST(SpeechRing, ClearDropsEverythingWaiting) {
    SpeechRing ring;
    ring.push(std::vector<float>(1000, 0.5f));
    ring.clear();
    EXPECT_EQ(ring.waiting(), 0u);
    EXPECT_EQ(pulled(ring, 2), (std::vector<float>{0, 0}));
    ring.push(std::vector<float>{0.75f});
    EXPECT_EQ(pulled(ring, 1), std::vector<float>{0.75f});
}

}  // namespace
}  // namespace tolvex::outsound
