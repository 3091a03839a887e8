/*
 * Feeds a speech leveler synthetic signals and checks its measured level, its gain and its output.
 * The level follows blocks that count as speech, the gain moves towards the value that brings this
 * level to an RMS of 0.1, and a soft limiter bounds the result; an optional low cut adds two
 * filter stages. Level and gain persist between calls, so the order and size of the calls matter,
 * and the tests build a new leveler wherever they need a fresh start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Interpreter/SpeechLeveler.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

constexpr double levRate = 16000;
// At 16000 samples a second this is 10 ms.
constexpr std::size_t levBlock = 160;

// `count` samples of alternating sign whose RMS is `rms`.
std::vector<float> levSteady(double rms, std::size_t count) {
    // Every sample has the magnitude `rms`, so the peak equals the RMS and any stretch of the
    // signal has the same level.
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = float(i % 2 ? -rms : rms);
    return samples;
}

// Feeds `blocks` calls of one 160-sample block each.
void levFeed(SpeechLeveler& leveler, double rms, int blocks) {
    for (int i = 0; i < blocks; ++i) leveler.process(levSteady(rms, levBlock));
}

// The 1000 zeros are six whole blocks and a rest of 40 samples, so a short last block is covered
// as well. Gain and output are compared exactly, because nothing may move before speech is heard.
TEST(SpeechLeveler, SilenceBeforeSpeechPassesAtGainOne) {
    for (const bool lowCut : {false, true}) {
        SCOPED_TRACE(lowCut ? "low cut" : "no low cut");
        SpeechLeveler leveler(levRate, lowCut);
        EXPECT_TRUE(leveler.process({}).empty());
        EXPECT_EQ(leveler.process(std::vector<float>(1000)), std::vector<float>(1000));
        EXPECT_EQ(leveler.gain(), 1);
        EXPECT_FALSE(leveler.level());
    }
}

TEST(SpeechLeveler, SteersTheGainTowardsTheTarget) {
    struct Step {
        double rms;
        int blocks;
        // Zero means that no level may have been set yet.
        float level;
        // Zero skips the gain check, for steps that are about the level alone.
        float gain;
        float gainTolerance;
    };
    struct LevelCase {
        std::string name;
        std::vector<Step> steps;
    };
    const std::vector<LevelCase> cases{
        {"RMS 0.01: the level at once, the gain a fifth of the way per block",
         {{0.01, 1, 0.01f, 2.8f, 1e-5f}, {0.01, 1, 0.01f, 4.24f, 1e-5f}, {0.01, 60, 0.01f, 10, 1e-3f}}},
        {"RMS 0.5: the gain goes no lower than 0.5", {{0.5, 1, 0.5f, 0.9f, 1e-5f}, {0.5, 60, 0.5f, 0.5f, 1e-4f}}},
        {"RMS 0.001 is silence, 0.0011 is speech kept under the gain of 20",
         {{0.001, 3, 0, 1, 0}, {0.0011, 60, 0.0011f, 20, 1e-3f}}},
        {"quiet after speech keeps steering to the speech's gain, not to 1",
         {{0.01, 2, 0.01f, 4.24f, 1e-5f}, {0.0005, 30, 0.01f, 10, 0.01f}}},
        {"a fivefold block moves the level 2 % of the way", {{0.01, 1, 0.01f, 2.8f, 1e-5f}, {0.05, 1, 0.0108f, 0, 0}}},
        {"a block above a third of the level lowers it", {{0.01, 1, 0.01f, 2.8f, 1e-5f}, {0.004, 1, 0.00988f, 0, 0}}},
        {"a block at a quarter of the level leaves it",
         {{0.01, 1, 0.01f, 2.8f, 1e-5f}, {0.0025, 1, 0.01f, 4.24f, 1e-5f}}},
        {"a block just under a third of the level leaves it",
         {{0.01, 1, 0.01f, 2.8f, 1e-5f}, {0.0032, 1, 0.01f, 4.24f, 1e-5f}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SpeechLeveler leveler(levRate, false);
        // The steps of a case share one leveler, so each starts from the level and gain the
        // previous one left.
        for (const Step& step : test.steps) {
            SCOPED_TRACE("RMS " + std::to_string(step.rms));
            levFeed(leveler, step.rms, step.blocks);
            if (step.level == 0) {
                EXPECT_FALSE(leveler.level());
            } else {
                // An assertion that ends the test here keeps the next line from dereferencing an
                // empty optional.
                ASSERT_TRUE(leveler.level());
                EXPECT_NEAR(*leveler.level(), step.level, 1e-6);
            }
            if (step.gain != 0) {
                EXPECT_NEAR(leveler.gain(), step.gain, step.gainTolerance);
            }
        }
    }
}

TEST(SpeechLeveler, BringsSteadySpeechToTheTargetLevel) {
    SpeechLeveler leveler(levRate, false);
    levFeed(leveler, 0.01, 60);
    // After 60 blocks the gain is within about 0.00002 of 10, so 0.01 comes out as 0.1, well below
    // where limiting begins.
    EXPECT_NEAR(test::rms(leveler.process(levSteady(0.01, levBlock))), 0.1, 1e-3);
}

TEST(SpeechLeveler, LimitsPeaksSoftly) {
    // A single sample is a block of its own whose level sets the gain 0.9 at once (the 0.5 floor, a fifth of the way).
    struct PeakCase {
        float input;
        float output;
    };
    // The outputs fit a curve that leaves magnitudes up to 0.6 alone and maps a larger x to 0.6 +
    // 0.1 * tanh((x - 0.6) / 0.1), with the sign kept. Input 1.0 becomes 0.9 after the gain, and
    // 0.6 + 0.1 * tanh(3) = 0.6995055.
    const std::vector<PeakCase> cases{
        {1.0f, 0.6995055f},
        {-0.65f / 0.9f, -0.6462117f},
        {0.6f / 0.9f, 0.6f},
        {-0.5f, -0.45f},
    };
    for (const auto& [input, output] : cases) {
        SCOPED_TRACE(input);
        SpeechLeveler leveler(levRate, false);
        const std::vector<float> out = leveler.process(std::vector<float>{input});
        EXPECT_FLOAT_EQ(leveler.gain(), 0.9f);
        EXPECT_NEAR(out.at(0), output, 2e-6);
    }
}

TEST(SpeechLeveler, NoOutputReachesTheLimit) {
    // Quiet speech drives the gain up to 20, then full-scale sound arrives.
    for (const bool lowCut : {false, true}) {
        SCOPED_TRACE(lowCut ? "low cut" : "no low cut");
        SpeechLeveler leveler(levRate, lowCut);
        float loudest = 0;
        auto track = [&](const std::vector<float>& out) {
            for (const float sample : out) loudest = std::max(loudest, std::abs(sample));
        };
        track(leveler.process(test::sine(1000, levRate, 1, 0.002)));
        // The sine's RMS of about 0.0014 lies just above the silence limit of 0.001, so it counts
        // as speech and drives the gain up. Without a high gain here the loud signals below would
        // prove little.
        ASSERT_GT(leveler.gain(), 19);
        track(leveler.process(levSteady(1.0, 16000)));
        track(leveler.process(test::sine(3000, levRate, 1, 1.0)));
        // Shows that the limiter was really driven close to its ceiling, so the upper bound is not
        // met by quiet output.
        EXPECT_GT(loudest, 0.69f);
        // Compared as double: the float nearest to 0.7 lies slightly below 0.7, so an output
        // rounded to it still passes.
        EXPECT_LT(double(loudest), 0.7);
    }
}

TEST(SpeechLeveler, CountsBlocksWithinEachCall) {
    // 100 samples in one call are one block: the gain moves its whole fifth of the way within them.
    SpeechLeveler alone(levRate, false);
    const std::vector<float> out = alone.process(levSteady(0.01, 100));
    EXPECT_NEAR(alone.gain(), 2.8f, 1e-5);
    // The last sample already carries the full new gain: 0.01 * 2.8. Its index 99 is odd, hence
    // negative, hence the abs.
    EXPECT_NEAR(std::abs(out.back()), 0.028, 1e-6);

    // The same 260 samples in one call or in calls of 100 and 160 come out differently.
    const std::vector<float> stream = levSteady(0.01, 260);
    SpeechLeveler whole(levRate, false);
    const std::vector<float> together = whole.process(stream);
    SpeechLeveler split(levRate, false);
    std::vector<float> apart = split.process(std::span(stream).first(100));
    const std::vector<float> rest = split.process(std::span(stream).subspan(100));
    apart.insert(apart.end(), rest.begin(), rest.end());
    // Both ways make two blocks, 160 + 100 or 100 + 160, so both gains end at 4.24. The gain
    // changes at different samples on the way, which is why the outputs differ.
    EXPECT_NEAR(whole.gain(), 1 + 9 * (1 - 0.8 * 0.8), 1e-5);
    EXPECT_NEAR(split.gain(), 1 + 9 * (1 - 0.8 * 0.8), 1e-5);
    EXPECT_NE(together, apart);
}

TEST(SpeechLeveler, CutsLowFrequenciesWithTwoButterworthSections) {
    SpeechLeveler none(levRate, false);
    EXPECT_TRUE(none.stages().empty());

    SpeechLeveler leveler(levRate, true);
    ASSERT_EQ(leveler.stages().size(), 2u);
    for (const Biquad& stage : leveler.stages()) {
        // The values are those of a 200 Hz high-pass with Q 0.7071 at 16000 Hz: cos is 0.99692 and
        // alpha 0.05548, so b0 = 0.99846 / 1.05548 = 0.94598. b1 is -2 * b0, which blocks a
        // constant offset.
        EXPECT_NEAR(stage.b0, 0.94598, 1e-5);
        EXPECT_EQ(stage.b2, stage.b0);
        EXPECT_NEAR(stage.b1, -1.89195, 1e-5);
        EXPECT_NEAR(stage.a1, -1.88903, 1e-5);
        EXPECT_NEAR(stage.a2, 0.89487, 1e-5);
        EXPECT_EQ(stage.x1, 0);
        EXPECT_EQ(stage.y1, 0);
    }

    struct FilterCase {
        double frequency;
        double lossDb;
        double tolerance;
    };
    // 100 Hz is half the corner frequency, where one section loses about 12.3 dB and two lose
    // 24.6.
    for (const auto& [frequency, lossDb, tolerance] : {FilterCase{100, 24.6, 0.3}, FilterCase{1000, 0, 0.1}}) {
        SCOPED_TRACE(std::to_string(frequency) + " Hz");
        // Running copies of the stages on their own measures the filter without the gain and the
        // limiter.
        std::vector<Biquad> stages = leveler.stages();
        std::vector<float> tone = test::sine(frequency, levRate, 2, 0.5);
        for (float& sample : tone) {
            for (Biquad& stage : stages) sample = stage.process(sample);
        }
        // The second second, once the filters have settled.
        const auto settled = std::span(tone).subspan(16000);
        const double db = 20 * std::log10(test::amplitudeAt(settled, frequency, levRate) / 0.5);
        EXPECT_NEAR(-db, lossDb, tolerance);
    }
}

}  // namespace
}  // namespace tolvex
