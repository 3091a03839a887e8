/*
 * Checks the speech rate limits read from a JSON file and the fixed list of voices, including what
 * is used when a setting or a requested voice can't be accepted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "SpeechOutput/SpeechVoices.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// Each limit falls back on its own: a minimum given as a string becomes 0.7 while the valid
// maximum 1.25 is kept. A maximum below the minimum is raised to it, so 3 and 2 give the range 3
// to 3.
TEST(SpeechVoices, RatesComeFromTheSharedDataWithTheirFallbacks) {
    const struct {
        const char* root;
        SpeechVoices::RateRange range;
    } cases[] = {
        {R"({"tts": {"MIN_TTS_RATE": 1.5}})", {1.5, 2.0}},
        {R"({"tts": {"MIN_TTS_RATE": 3, "MAX_TTS_RATE": 2}})", {3, 3}},
        {R"({})", {0.7, 2.0}},
        {R"({"tts": []})", {0.7, 2.0}},
        {R"({"tts": {"MIN_TTS_RATE": "1", "MAX_TTS_RATE": 1.25}})", {0.7, 1.25}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // SharedData reads it; opening it again replaces the previous case's file.
        std::ofstream(dir / "shared.json") << c.root;
        EXPECT_EQ(SpeechVoices::rates(SharedData(dir / "shared.json")), c.range) << c.root;
    }
}

TEST(SpeechVoices, TheTenVoicesCarryThePrefixInTheModelsOrder) {
    const auto voices = SpeechVoices::all();
    // Must stop the test on a wrong size, because the element accesses below are undefined on a
    // shorter list.
    ASSERT_EQ(voices.size(), 10u);
    EXPECT_EQ(voices.front(), (SpeechVoice{"supertonic:F1", "F1"}));
    EXPECT_EQ(voices[7], (SpeechVoice{"supertonic:M3", "M3"}));
    EXPECT_EQ(voices.back(), (SpeechVoice{"supertonic:M5", "M5"}));
}

// An id must match exactly, prefix and letter case included, so both "M3" and a lower-case "m3"
// after the prefix give the default, which is the first voice in the list.
TEST(SpeechVoices, AnUnknownVoiceBecomesTheDefault) {
    const struct {
        std::optional<std::string> id;
        const char* chosen;
    } cases[] = {
        {"supertonic:M3", "supertonic:M3"},
        {"supertonic:F5", "supertonic:F5"},
        {"supertonic:m3", "supertonic:F1"},
        {"M3", "supertonic:F1"},
        {"", "supertonic:F1"},
        {std::nullopt, "supertonic:F1"},
        {"supertonic:M6", "supertonic:F1"},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeechVoices::voice(c.id), c.chosen) << c.id.value_or("(none)");
}

}  // namespace
}  // namespace tolvex
