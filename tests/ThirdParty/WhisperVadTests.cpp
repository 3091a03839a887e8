/*
 * Runs whisper.cpp's voice-activity detection in-process and checks that it finds speech where the
 * generated audio has it and finds none in silence. The fixture loads the model into a new context
 * for each test, and speechSpans() turns raw samples into spans in seconds. The C library's
 * contexts and segment lists are held by unique_ptrs with their own deleters, so they are freed
 * when a check ends a test early too.
 */
#include <gtest/gtest.h>

#include <whisper.h>

#include <memory>

#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

struct VadContextDeleter {
    void operator()(whisper_vad_context* context) const { whisper_vad_free(context); }
};
struct VadSegmentsDeleter {
    void operator()(whisper_vad_segments* segments) const { whisper_vad_free_segments(segments); }
};
using VadContext = std::unique_ptr<whisper_vad_context, VadContextDeleter>;
using VadSegments = std::unique_ptr<whisper_vad_segments, VadSegmentsDeleter>;

struct Span {
    double start;  // seconds
    double end;
};

class WhisperVadTests : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The log callback is global to the process, so setting it once for the suite is enough. A
        // lambda without captures converts to the C function pointer needed here.
        whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);  // keep the test output readable
    }

    void SetUp() override {
        const auto model = modelsDir() / "ggml-silero-vad.bin";
        ASSERT_TRUE(std::filesystem::exists(model)) << model << " is missing: run scripts/setup";
        auto params = whisper_vad_default_context_params();
        params.n_threads = 1;
        // The C function reports failure by returning null, which the next check turns into a test
        // failure.
        context.reset(whisper_vad_init_from_file_with_params(model.c_str(), params));
        ASSERT_TRUE(context) << "whisper.cpp rejected " << model;
    }

    std::vector<Span> speechSpans(const std::vector<float>& samples) {
        VadSegments segments(whisper_vad_segments_from_samples(context.get(), whisper_vad_default_params(),
                                                               samples.data(), static_cast<int>(samples.size())));
        // ASSERT_TRUE cannot be used in a function that returns a value, so the loop condition
        // guards against null instead. A failed detection then returns no spans, as silence does,
        // but this check has already failed the test.
        EXPECT_TRUE(segments) << "voice-activity detection failed";
        std::vector<Span> spans;
        for (int i = 0; segments && i < whisper_vad_segments_n_segments(segments.get()); ++i) {
            // whisper.cpp reports segment times in centiseconds
            spans.push_back({whisper_vad_segments_get_segment_t0(segments.get(), i) / 100.0,
                             whisper_vad_segments_get_segment_t1(segments.get(), i) / 100.0});
        }
        return spans;
    }

    VadContext context;
};

TEST_F(WhisperVadTests, FindsTheSpeechBetweenSilences) {
    constexpr double padding = 1.5;
    constexpr double tolerance = 0.3;
    TempDir dir;
    const auto audio = SpokenAudio::make(dir.path(), "hello world this is a test", padding);
    const auto [speechStart, speechEnd] = audio.audibleSpan();
    // Checks the audio itself first, so that a fault in making it is not taken for a detection
    // error.
    ASSERT_NEAR(speechStart, padding, 0.1) << "espeak-ng or sox did not give the expected silence";

    const auto spans = speechSpans(audio.samples);

    ASSERT_FALSE(spans.empty()) << "no speech found";
    // The detector may split the phrase into several spans, so just the outer edges are compared.
    // With speech starting at 1.5 s, a first span starting between 1.2 s and 1.8 s passes.
    EXPECT_NEAR(spans.front().start, speechStart, tolerance);
    EXPECT_NEAR(spans.back().end, speechEnd, tolerance);
}

TEST_F(WhisperVadTests, FindsNothingInSilence) {
    // Three seconds of zeros at the sample rate of the spoken audio.
    const std::vector<float> silence(3 * SpokenAudio::sampleRate, 0.0f);
    EXPECT_TRUE(speechSpans(silence).empty());
}

}  // namespace
}  // namespace tolvex::test
