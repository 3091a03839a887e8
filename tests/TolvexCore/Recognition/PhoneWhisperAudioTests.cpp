/*
 * Checks the sample arithmetic done on audio for Whisper: the size of the encoder context, the
 * silence around short clips and the division of long audio into windows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Recognition/PhoneWhisperAudio.hpp"

namespace tolvex {
namespace {

using PhoneWhisperAudio::Range;

TEST(PhoneWhisperAudioTests, WorksOutTheEncoderContext) {
    // Whisper has 1500 positions for 30 seconds, so one second at 16 kHz is 50, rounded up to 64.
    // An extra 15 makes 65 and moves to the next step, 128. The second argument is a minimum, and
    // the cap of 1500 applies to it too.
    EXPECT_EQ(PhoneWhisperAudio::dynamicAudioCtx(16000, 0, 0), 64);
    EXPECT_EQ(PhoneWhisperAudio::dynamicAudioCtx(16001, 0, 0), 64);
    EXPECT_EQ(PhoneWhisperAudio::dynamicAudioCtx(16000, 0, 15), 128);
    EXPECT_EQ(PhoneWhisperAudio::dynamicAudioCtx(1'000'000, 0, 0), 1500);
    EXPECT_EQ(PhoneWhisperAudio::dynamicAudioCtx(0, 128, 0), 128);
    EXPECT_EQ(PhoneWhisperAudio::dynamicAudioCtx(-500, 0, 0), 0);
    EXPECT_EQ(PhoneWhisperAudio::dynamicAudioCtx(16000, 2000, 0), 1500);
}

TEST(PhoneWhisperAudioTests, PadsShortClipsWithSilence) {
    const std::vector<float> clip(1000, 0.5f);

    const auto padded = PhoneWhisperAudio::padded(clip, 6120);

    // 2560 zeros on each side of 1000 samples make 6120, which just fits the limit. With a limit
    // of 6119 the clip comes back unchanged, not partly padded.
    ASSERT_EQ(padded.size(), 6120u);
    EXPECT_EQ(padded[2559], 0.0f);
    EXPECT_EQ(padded[2560], 0.5f);
    EXPECT_EQ(padded[3559], 0.5f);
    EXPECT_EQ(padded[3560], 0.0f);
    EXPECT_EQ(PhoneWhisperAudio::padded(clip, 6119), clip);
}

struct Windowing {
    long count;
    long maxSamples;
    std::vector<Range> windows;
};

class PhoneWhisperAudioWindows : public testing::TestWithParam<Windowing> {};

TEST_P(PhoneWhisperAudioWindows, CutsIntoEqualWindows) {
    EXPECT_EQ(PhoneWhisperAudio::windows(GetParam().count, GetParam().maxSamples), GetParam().windows);
}

// Ranges exclude their end. 250 samples need three windows, and 250 / 3 rounds up to 84, leaving
// 82 for the last. A limit of 0 means one undivided window.
INSTANTIATE_TEST_SUITE_P(Cases, PhoneWhisperAudioWindows,
                         testing::Values(Windowing{250, 100, {{0, 84}, {84, 168}, {168, 250}}},
                                         Windowing{100, 100, {{0, 100}}}, Windowing{0, 100, {}}, Windowing{-3, 100, {}},
                                         Windowing{50, 0, {{0, 50}}},
                                         Windowing{201, 100, {{0, 67}, {67, 134}, {134, 201}}},
                                         Windowing{200, 100, {{0, 100}, {100, 200}}}));

}  // namespace
}  // namespace tolvex
