#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "SpeechOutput/SpeechVoices.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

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
        std::ofstream(dir / "shared.json") << c.root;
        EXPECT_EQ(SpeechVoices::rates(SharedData(dir / "shared.json")), c.range) << c.root;
    }
}

}  // namespace
}  // namespace tolvex
