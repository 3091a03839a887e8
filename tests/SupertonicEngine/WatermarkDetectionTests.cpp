/*
 * Runs watermark detection on small generated WAV files with test detector graphs and checks the
 * JSON report it returns. The report carries the audio's length, the shapes of the outputs,
 * figures drawn from the frame probabilities, and the payload bits beside the expected ones.
 * Values that are not finite and a file that cannot be read are covered too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SupertonicEngine/Failure.hpp"
#include "SupertonicEngine/WatermarkDetection.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// A WAV file of `count` quiet samples at 16 kHz in `dir`.
std::filesystem::path detectionWav(const test::TempDir& dir, std::size_t count) {
    const auto path = dir / "speech.wav";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed on.
    std::ofstream(path, std::ios::binary) << SpeechWav::data(std::vector<float>(count, 0.01f), 16000);
    return path;
}

nlohmann::json detectWith(const std::filesystem::path& wav, const std::string& detector) {
    return detectWatermark(wav, test::testGraphsDir() / detector);
}

// The detector gives frame probabilities [1, 2, 100]: the first channel all 0.9, the second 60 × 0.8 then
// 40 × 0.2. Only the second channel counts, and no more frames than the audio has samples.
TEST(WatermarkDetection, ReadsTheProbabilitiesOfTheSecondChannel) {
    struct Case {
        std::size_t samples;
        double seconds, share, mean;
    };
    // 24,000 samples ÷ 16,000 are 1.5 s; 60 of 100 frames are detected, and the mean is (60 × 0.8
    // + 40 × 0.2) ÷ 100 = 0.56. With 80 samples only the first 80 frames count: 60 ÷ 80 = 0.75 and
    // (48 + 4) ÷ 80 = 0.65.
    for (const auto& c : {Case{24000, 1.5, 0.6, 0.56}, Case{80, 0.005, 0.75, 0.65}}) {
        SCOPED_TRACE(c.samples);
        test::TempDir dir;
        const auto result = detectWith(detectionWav(dir, c.samples), "detector.onnx");
        EXPECT_EQ(result["outputs"], (nlohmann::json{"probabilities", "bits"}));
        EXPECT_DOUBLE_EQ(result["seconds"].get<double>(), c.seconds);
        // The shape is that of the whole output, even when only 80 of its frames are counted.
        EXPECT_EQ(result["shape_probabilities"], (nlohmann::json{1, 2, 100}));
        EXPECT_DOUBLE_EQ(result["detected_share"].get<double>(), c.share);
        EXPECT_NEAR(result["mean_probability"].get<double>(), c.mean, 1e-6);
    }
}

TEST(WatermarkDetection, ReadsThePayloadBitsNextToTheExpectedOnes) {
    test::TempDir dir;
    const auto result = detectWith(detectionWav(dir, 24000), "detector.onnx");
    nlohmann::json message = nlohmann::json::array(), raw = nlohmann::json::array();
    for (int i = 0; i < 16; ++i) {
        message.push_back(i % 2 == 0 ? 1 : 0);
        raw.push_back(i % 2 == 0 ? 0.9 : 0.1);
    }
    EXPECT_EQ(result["shape_bits"], (nlohmann::json{1, 16}));
    EXPECT_EQ(result["message"], message);
    // This comparison is exact, so a single-precision 0.9 merely widened to double, about
    // 0.89999998, would not match.
    EXPECT_EQ(result["message_raw"], raw);
    EXPECT_EQ(result["expected_message"], nlohmann::json(AudioSeal::message()));
}

// Probabilities [0.9, NaN, 0.2, 0.7] in one channel and bits [inf, −inf, 0.6]: what JSON cannot carry is null.
TEST(WatermarkDetection, WritesNumbersThatAreNotFiniteAsNull) {
    test::TempDir dir;
    const auto result = detectWith(detectionWav(dir, 24000), "detector_not_finite.onnx");
    // Two of the four frames, 0.9 and 0.7, are detected. The NaN frame is not, yet it still counts
    // in the total.
    EXPECT_DOUBLE_EQ(result["detected_share"].get<double>(), 0.5);
    EXPECT_TRUE(result["mean_probability"].is_null());
    // Infinite bits still decode by their sign, to 1 and 0; only their raw values turn into null.
    EXPECT_EQ(result["message"], (nlohmann::json{1, 0, 1}));
    EXPECT_EQ(result["message_raw"], (nlohmann::json{nullptr, nullptr, 0.6}));
}

TEST(WatermarkDetection, AMissingFileCannotBeRead) {
    test::TempDir dir;
    const auto missing = dir / "missing.wav";
    try {
        detectWith(missing, "detector.onnx");
        // Reached only when nothing was thrown. FAIL records the failure and returns from the
        // test, so the handler below does not see it.
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), "cannot read " + missing.string());
    }
}

}  // namespace
}  // namespace tolvex
