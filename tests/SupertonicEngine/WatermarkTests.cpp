#include <gtest/gtest.h>

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SpeechOutput/Supertonic.hpp"
#include "SupertonicEngine/Failure.hpp"
#include "SupertonicEngine/Watermark.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

const Ort::Env& markingEnv() {
    static const Ort::Env env(ORT_LOGGING_LEVEL_ERROR, "tolvex-watermark-tests");
    return env;
}

Watermark markingGraph(const std::string& file) { return Watermark(markingEnv(), test::testGraphsDir() / file); }

// What the payload generators add to every sample: the payload's bits as a binary number, times 2^-18.
float payloadOffset() {
    double value = 0;
    for (const int bit : AudioSeal::message()) value = value * 2 + bit;
    return static_cast<float>(value / (1 << 18));
}

// Samples between −0.5 and 0.5 that change from one to the next.
std::vector<float> markingRamp(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(i % 100) / 100.0f - 0.5f;
    return samples;
}

// The Failure's text, or "" when the call throws none.
template <typename Call>
std::string markingFailure(Call&& call) {
    try {
        call();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return "";
}

TEST(Watermark, AnEmptyListIsReturnedWithoutRunningTheGenerator) {
    // This generator takes exactly 320 samples: a run over no audio would fail.
    auto watermark = markingGraph("generator_one_hop.onnx");
    EXPECT_TRUE(watermark.mark({}, 48000).empty());
    EXPECT_EQ(watermark.mark(markingRamp(320), Watermark::rate), markingRamp(320));
}

TEST(Watermark, GivesAsManySamplesAsCameIn) {
    auto watermark = markingGraph("audioseal_generator_16bits.onnx");
    for (const double rate : {48000.0, 44100.0, 16000.0}) {
        for (const std::size_t count : {1u, 7u, 1000u, 48013u}) {
            EXPECT_EQ(watermark.mark(markingRamp(count), rate).size(), count) << count << " samples at " << rate;
        }
    }
}

// The payload goes to the input named "message" (in any case) wherever it stands, else to the second input; the
// generators add the payload's value to every sample.
TEST(Watermark, AddsTheChangeTheGeneratorMadeForThePayload) {
    const float offset = payloadOffset();
    ASSERT_GT(offset, 0.01f);
    for (const char* graph :
         {"audioseal_generator_16bits.onnx", "generator_message_first.onnx", "generator_unnamed.onnx"}) {
        SCOPED_TRACE(graph);
        auto watermark = markingGraph(graph);
        const auto input = markingRamp(1000);
        const auto marked = watermark.mark(input, Watermark::rate);
        ASSERT_EQ(marked.size(), input.size());
        for (std::size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(marked[i], input[i] + offset, 1e-6) << i;
    }
}

TEST(Watermark, TheChangeGoesBackUpToTheSpeechRate) {
    auto watermark = markingGraph("audioseal_generator_16bits.onnx");
    const auto input = markingRamp(48000);
    const auto marked = watermark.mark(input, 48000);
    ASSERT_EQ(marked.size(), input.size());
    // Away from the ends, where the resampler's filter settles, the constant change arrives as it was made.
    for (std::size_t i = 1000; i < 47000; ++i) ASSERT_NEAR(marked[i] - input[i], payloadOffset(), 1e-3) << i;
}

TEST(Watermark, LoudSamplesStayWithinFullScale) {
    // The tripling generator's change is twice the audio, pushing every full-scale sample far beyond it.
    auto watermark = markingGraph("generator_tripling.onnx");
    for (const double rate : {16000.0, 48000.0}) {
        SCOPED_TRACE(rate);
        std::vector<float> input(4800, 1.0f);
        std::fill(input.begin() + 2400, input.end(), -1.0f);
        const auto marked = watermark.mark(input, rate);
        ASSERT_EQ(marked.size(), input.size());
        EXPECT_TRUE(std::all_of(marked.begin(), marked.end(), [](float s) { return s >= -1.0f && s <= 1.0f; }));
        EXPECT_EQ(marked[1200], 1.0f);
        EXPECT_EQ(marked[3600], -1.0f);
    }
}

// The generator gives one sample less than it is given: enough only when the audio was padded to whole hops.
TEST(Watermark, UsesOnlyTheUnpaddedPartOfTheOutput) {
    auto watermark = markingGraph("generator_short.onnx");
    EXPECT_EQ(markingFailure([&] { watermark.mark(markingRamp(1600), Watermark::rate); }),
              "the watermark model gave a short output");
    const auto input = markingRamp(1601);
    EXPECT_EQ(watermark.mark(input, Watermark::rate), input);
}

TEST(Watermark, RefusesAGraphWithoutExactlyTwoInputs) {
    for (const char* graph : {"generator_one_input.onnx", "generator_three_inputs.onnx"}) {
        EXPECT_EQ(markingFailure([&] { markingGraph(graph); }), "the watermark model is not AudioSeal's generator")
            << graph;
    }
}

}  // namespace
}  // namespace tolvex
