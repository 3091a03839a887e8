/*
 * Checks how audio of several input rates is brought to 16 kHz: the step and the choice of
 * filtering by rate, the shape of the low-pass taps, and the streamed output. The stream tests
 * build a signal, push it through a Resampler whole or in pieces, and compare the collected output
 * with a level, a count or a formula. A Resampler carries state from one call to the next, so
 * every signal gets a new one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "outsound/Resampler.hpp"

namespace tolvex::outsound {
namespace {

std::vector<float> sine(double frequency, double rate, std::size_t count, double amplitude = 0.5) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    }
    return samples;
}

// Feeds `input` in chunks of the given sizes, in turn, until it is used up.
std::vector<float> resampleInChunks(Resampler& resampler, const std::vector<float>& input,
                                    const std::vector<std::size_t>& sizes) {
    std::vector<float> output;
    std::size_t done = 0;
    // The sizes repeat in order and the last chunk is cut to what remains: {333, 17} over 5000
    // samples ends with a chunk of 100. The list needs at least one size above zero, or the loop
    // cannot finish.
    for (std::size_t turn = 0; done < input.size(); ++turn) {
        const auto size = std::min(sizes[turn % sizes.size()], input.size() - done);
        resampler.process(std::span(input).subspan(done, size), output);
        done += size;
    }
    return output;
}

double rms(std::span<const float> samples) {
    double sum = 0;
    for (const float sample : samples) sum += double(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

struct RateCase {
    double rate;
    double step;
    bool filtering;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.rate << " Hz"; }

class ResamplerRate : public testing::TestWithParam<RateCase> {};

TEST_P(ResamplerRate, StepsAndFiltersByTheInputRate) {
    const Resampler resampler(GetParam().rate);
    EXPECT_DOUBLE_EQ(resampler.step(), GetParam().step);
    EXPECT_EQ(resampler.filtering(), GetParam().filtering);
}

// The step is the input rate over 16000, so 44100 gives 2.75625 and 8000 gives 0.5. Filtering
// begins just above a step of 1.01: 16160 goes without, 16161 has it.
INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRate,
                         testing::Values(RateCase{48000, 3.0, true}, RateCase{44100, 2.75625, true},
                                         RateCase{16000, 1.0, false}, RateCase{16160, 1.01, false},
                                         RateCase{16161, 1.0100625, true}, RateCase{8000, 0.5, false}));

TEST(ResamplerFilter, TapsSumToOneAndMirrorAroundTheMiddle) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        const auto taps = Resampler::lowPassTaps(rate);
        EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-5) << rate;
        // 94 - k mirrors k only for 95 taps, whose middle is 47; another filter length needs both
        // numbers changed.
        for (std::size_t k = 0; k < taps.size(); ++k) EXPECT_NEAR(taps[k], taps[94 - k], 1e-7) << rate << " " << k;
        EXPECT_EQ(std::max_element(taps.begin(), taps.end()) - taps.begin(), 47) << rate;
    }
}

TEST(ResamplerFilter, KeepsSpeechBandsAndRemovesWhatWouldFoldBack) {
    for (const double frequency : {1000.0, 12000.0}) {
        Resampler resampler(48000);
        std::vector<float> output;
        resampler.process(sine(frequency, 48000, 48000), output);
        // The first 1000 output samples are left out so that the filter's start does not count.
        // Dividing by the RMS of a 0.5 sine makes an unchanged tone read as 1.
        const double level = rms(std::span(output).subspan(1000)) / (0.5 / std::sqrt(2.0));
        if (frequency < 7000) {
            EXPECT_NEAR(level, 1.0, 0.01);
        } else {
            EXPECT_LT(level, 0.001);  // without the filter it would come out at 4 kHz, undiminished
        }
    }
}

TEST(ResamplerStream, TenSecondsAt48kHzGive160000Samples) {
    Resampler resampler(48000);
    const auto output = resampleInChunks(resampler, std::vector<float>(480000, 0.25f), {8192, 1, 93, 4800, 1441});
    EXPECT_NEAR(static_cast<double>(output.size()), 160000.0, 1.0);
}

TEST(ResamplerStream, ChunkEdgesLeaveNoSeamsInATone) {
    // Every third input sample, delayed by the filter's 47 samples, whatever the chunking.
    const auto input = sine(1000, 48000, 48000);
    for (const std::vector<std::size_t>& sizes :
         {std::vector<std::size_t>{48000}, {7}, {93, 94, 95}, {1, 2, 8192}, {1000}}) {
        Resampler resampler(48000);
        const auto output = resampleInChunks(resampler, input, sizes);
        ASSERT_EQ(output.size(), 16000u);
        // At i = 100 the expected input position is 3 * 100 - 47 = 253, far enough in for all 95
        // taps to cover real input and nothing from before the stream began.
        for (std::size_t i = 100; i < output.size(); ++i) {
            const double expected = 0.5 * std::sin(2 * std::numbers::pi * 1000 * (3.0 * i - 47) / 48000);
            ASSERT_NEAR(output[i], expected, 0.005) << "sample " << i << " chunk " << sizes.front();
        }
    }
}

TEST(ResamplerStream, At16kHzPassesSamplesThrough) {
    Resampler resampler(16000);
    const auto input = sine(440, 16000, 5000);
    const auto output = resampleInChunks(resampler, input, {333, 17});
    EXPECT_EQ(output, input);
}

}  // namespace
}  // namespace tolvex::outsound
