/*
 * Checks that the short forms of the recogniser calls pass their arguments on correctly, that
 * local and cloud recognisers identify themselves, and that stored source names are read back
 * strictly. A recording recogniser stands behind the base interface and keeps the arguments of its
 * latest call. The tests make a short call and then look at what was recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Recognition/CloudSpeechRecognizer.hpp"
#include "Recognition/SpeechRecognizer.hpp"
#include "Recognition/WhisperServer.hpp"

namespace tolvex {
namespace {

// A recogniser that remembers what its members were given.
class RecordingRecognizer final : public SpeechRecognizer {
public:
    bool isCloud() const override { return false; }
    void prepare(std::stop_token) override {}
    std::string transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout,
                           std::stop_token) override {
        note(samples, options, timeout);
        return "text";
    }
    DetectedText transcribeDetecting(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout,
                                     std::stop_token) override {
        note(samples, options, timeout);
        return {"text", "en"};
    }
    std::pair<std::string, LanguageScores> transcribeWithLanguages(Dictation::Samples samples,
                                                                   const WhisperOptions& options, Timeout timeout,
                                                                   std::stop_token) override {
        note(samples, options, timeout);
        return {"text", {{"en", 1.0}}};
    }
    LanguageScores detectLanguage(Dictation::Samples samples, Timeout timeout, std::stop_token) override {
        // Language detection takes no options, so the record is emptied; options from an earlier
        // call cannot pass for those of this one.
        note(samples, std::nullopt, timeout);
        return {{"de", 0.5}};
    }

    std::size_t samples = 0;
    std::optional<WhisperOptions> options;
    // Starts with a value no short form should pass, so an empty timeout afterwards proves that
    // the call itself delivered it.
    Timeout timeout{std::chrono::seconds(99)};

private:
    // Only the number of samples is kept, so the record does not depend on the audio staying alive
    // after the call.
    void note(Dictation::Samples given, std::optional<WhisperOptions> with, Timeout within) {
        samples = given.size();
        options = std::move(with);
        timeout = within;
    }
};

TEST(SpeechRecognizer, ConvenienceCallsLeaveTheTimeoutToTheRecognizer) {
    RecordingRecognizer recorder;
    SpeechRecognizer& recognizer = recorder;
    const std::vector<float> audio(320, 0.1f);
    // The fast, vad, greedy and after values are the opposite of the defaults expected from the
    // language-only call at the end, so options carried over from here would be noticed.
    const WhisperOptions fast{.language = "uk", .fast = true, .vad = false, .greedy = true, .after = "Before"};

    EXPECT_EQ(transcribe(recognizer, audio, fast), "text");
    EXPECT_EQ(recorder.samples, 320u);
    EXPECT_EQ(recorder.options->after, "Before");
    EXPECT_FALSE(recorder.timeout);

    // The previous call left the timeout empty. Without this reset, the next check would pass even
    // if nothing had been recorded.
    recorder.timeout = std::chrono::seconds(99);
    EXPECT_EQ(transcribeDetecting(recognizer, audio, fast).second, "en");
    EXPECT_FALSE(recorder.timeout);

    recorder.timeout = std::chrono::seconds(99);
    EXPECT_EQ(detectLanguage(recognizer, audio).at("de"), 0.5);
    EXPECT_FALSE(recorder.timeout);

    recorder.timeout = std::chrono::seconds(99);
    // Passing just a language must build fresh options around it, with every other checked field
    // at its default.
    EXPECT_EQ(transcribeWithLanguages(recognizer, audio, "pl").first, "text");
    EXPECT_FALSE(recorder.timeout);
    // Stops the test here if no options were recorded, since the checks below dereference them.
    ASSERT_TRUE(recorder.options);
    EXPECT_EQ(recorder.options->language, "pl");
    EXPECT_FALSE(recorder.options->fast);
    EXPECT_TRUE(recorder.options->vad);
    EXPECT_FALSE(recorder.options->greedy);
    EXPECT_FALSE(recorder.options->after);
}

TEST(SpeechRecognizer, TellsTheLocalAndTheCloudSideApart) {
    // Both objects are used through the base pointer and asked nothing but isCloud(), so no
    // transcription is started.
    const std::unique_ptr<SpeechRecognizer> local = std::make_unique<WhisperServer>(
        "whisper-server", "model.bin", "vad.bin", [] { return 2; }, false, [] { return 1; });
    const std::unique_ptr<SpeechRecognizer> cloud =
        std::make_unique<CloudSpeechRecognizer>(ModelFeature::dictation, std::nullopt, "", [](const std::string&) {});
    EXPECT_FALSE(local->isCloud());
    EXPECT_TRUE(cloud->isCloud());
}

TEST(SpeechSource, ReadsStoredTexts) {
    EXPECT_EQ(rawValue(SpeechSource::local), "local");
    EXPECT_EQ(rawValue(SpeechSource::cloud), "cloud");
    EXPECT_EQ(SpeechSources::fromRawValue("cloud"), SpeechSource::cloud);
    EXPECT_EQ(SpeechSources::fromRawValue("local"), SpeechSource::local);
    // Matching is exact, including case, and an unknown text gives no value, so the caller can
    // tell it from a stored "local".
    EXPECT_EQ(SpeechSources::fromRawValue("Cloud"), std::nullopt);
    EXPECT_EQ(SpeechSources::fromRawValue(""), std::nullopt);

    EXPECT_EQ(SpeechSources::of("cloud"), SpeechSource::cloud);
    // of() turns everything but the exact text "cloud" into local, including a missing value. A
    // damaged setting therefore never selects the cloud.
    for (const auto& stored : std::vector<std::optional<std::string>>{"Cloud", "local", "", " cloud", std::nullopt})
        EXPECT_EQ(SpeechSources::of(stored), SpeechSource::local) << stored.value_or("(none)");
}

}  // namespace
}  // namespace tolvex
