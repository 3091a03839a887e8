#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Crypto.hpp"
#include "SpeechOutput/SupertonicText.hpp"
#include "SupertonicEngine/Engine.hpp"
#include "SupertonicEngine/Failure.hpp"
#include "Text/CodePoints.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// What the test voice model's graphs do (scripts/tools/test_graphs.py): 0.05 s per token, a latent of exactly 1
// after the last step, and a tone of the latent's mean that the trim leaves whole; its generator changes nothing.
constexpr float engineSecondsPerToken = 0.05F;

fs::path engineVariant(const std::string& name) { return test::testGraphsDir() / "voice" / "variants" / name; }

// A copy of the test voice model in a temporary folder, with some of its files replaced by variants
// (path in the folder → variant file).
class EngineModelFolder {
public:
    explicit EngineModelFolder(std::initializer_list<std::pair<std::string, std::string>> variants = {}) {
        fs::copy(test::testGraphsDir() / "voice" / "supertonic-3", path(), fs::copy_options::recursive);
        for (const auto& [file, variant] : variants)
            fs::copy_file(engineVariant(variant), path() / file, fs::copy_options::overwrite_existing);
    }

    fs::path path() const { return dir_ / "supertonic-3"; }
    void write(const std::string& file, const nlohmann::json& content) const {
        std::ofstream(path() / file) << content.dump();
    }
    Engine load() const { return Engine(path().string(), 1); }

private:
    test::TempDir dir_;
};

std::vector<float> speakWith(Engine& engine, const std::string& text, float speed = 1, int steps = 8,
                             double pause = 0.3, const std::string& voice = "F1") {
    return engine.speak(text, "en", voice, speed, steps, pause);
}

// The samples the engine wants of a chunk: its predicted seconds ÷ speed, times the rate, in single precision.
std::size_t engineWantedSamples(float seconds, float speed, int rate) {
    return static_cast<std::size_t>(seconds / speed * static_cast<float>(rate));
}

// The model's token count of one chunk: the scalars of the prepared text.
std::size_t engineTokens(const std::string& chunk) {
    std::size_t count = 0;
    text::forEachCodePoint(SupertonicText::prepare(chunk, "en"), [&](const text::CodePoint&) { ++count; });
    return count;
}

float enginePeak(const std::vector<float>& samples) {
    float peak = 0;
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

// The longest run of samples quieter than 1e-4.
std::size_t engineLongestQuiet(const std::vector<float>& samples) {
    std::size_t longest = 0, run = 0;
    for (const float sample : samples) {
        run = std::abs(sample) < 1e-4F ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The model manager's tests read the folder's file list: it names every file with its size and digest.
TEST(Engine, TestModelsFileListMatchesItsFolder) {
    const auto folder = test::testGraphsDir() / "voice" / "supertonic-3";
    std::ifstream listFile(test::testGraphsDir() / "voice" / "supertonic-3.files.json");
    const auto list = nlohmann::json::parse(listFile);
    std::set<std::string> listed;
    for (const auto& file : list) {
        const auto name = file.at("name").get<std::string>();
        SCOPED_TRACE(name);
        const auto bytes = test::readFile(folder / name);
        EXPECT_EQ(file.at("bytes").get<std::size_t>(), bytes.size());
        EXPECT_EQ(file.at("sha256").get<std::string>(), crypto::hex(crypto::sha256(bytes)));
        listed.insert(name);
    }
    std::set<std::string> present;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) present.insert(fs::relative(entry.path(), folder).string());
    EXPECT_EQ(listed, present);
    EXPECT_EQ(listed.size(), 17u);  // tts.json, the token table, four graphs, ten styles and the generator
}

TEST(Engine, LoadsTheConfigAndSpeaks) {
    const EngineModelFolder folder;
    auto engine = folder.load();
    EXPECT_EQ(engine.sampleRate(), 48000);
    EXPECT_EQ(engine.chunkSize(), 960);
    EXPECT_EQ(engine.latentChannels(), 8);
    EXPECT_FALSE(speakWith(engine, "Hello there.").empty());
}

TEST(Engine, RefusesAConfigWithoutFourPositiveIntegersThatFit) {
    const auto config = [](nlohmann::json rate, nlohmann::json base, nlohmann::json compress, nlohmann::json dim) {
        return nlohmann::json{{"ae", {{"sample_rate", rate}, {"base_chunk_size", base}}},
                              {"ttl", {{"chunk_compress_factor", compress}, {"latent_dim", dim}}}};
    };
    const std::vector<nlohmann::json> configs{
        nlohmann::json::array(),
        {{"ae", 1}, {"ttl", {{"chunk_compress_factor", 2}, {"latent_dim", 4}}}},
        config(48000, 0, 2, 4),
        config(48000, 480, -2, 4),
        config(48000.5, 480, 2, 4),
        config(48000, 480, 2, "4"),
        config(48000, 480, 2, nullptr),
        config(-48000, 480, 2, 4),
        config(48000, 65536, 65536, 4),     // chunk size overflows
        config(48000, 480, 65536, 65536),   // latent channels overflow
        config(48000, 480, 2, 4294967297),  // beyond 32 bits
        config(48000, 480, 2, 18446744073709551615ULL),
    };
    for (const auto& bad : configs) {
        SCOPED_TRACE(bad.dump());
        const EngineModelFolder folder;
        folder.write("onnx/tts.json", bad);
        try {
            folder.load();
            ADD_FAILURE() << "loaded";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), "tts.json is not the expected Supertonic config");
        }
    }
}

TEST(Engine, RefusesATokenTableOfOtherThanIntegers) {
    for (const auto& table :
         {nlohmann::json{1, 2.5}, nlohmann::json{"a"}, nlohmann::json{1, nullptr}, nlohmann::json::object()}) {
        SCOPED_TRACE(table.dump());
        const EngineModelFolder folder;
        folder.write("onnx/unicode_indexer.json", table);
        try {
            folder.load();
            ADD_FAILURE() << "loaded";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), "unicode_indexer.json is not a list of token ids");
        }
    }
}

// A latent of (step + 1) ÷ 100 after each step plays the tone at (steps run) ÷ 100.
TEST(Engine, ClampsTheStepsToTwoThroughTwelve) {
    const EngineModelFolder folder({{"onnx/vector_estimator.onnx", "vector_estimator_hundredths.onnx"}});
    auto engine = folder.load();
    for (const auto& [steps, run] : {std::pair{1, 2}, {40, 12}, {5, 5}}) {
        SCOPED_TRACE(steps);
        EXPECT_NEAR(enginePeak(speakWith(engine, "Count the steps.", 1, steps)), run / 100.0, 1e-4);
    }
}

TEST(Engine, SpeaksAtMostAtOnePointOneAndStretchesTheRest) {
    const EngineModelFolder folder;
    auto engine = folder.load();
    const std::string text = "A steady tone.";
    const float seconds = static_cast<float>(engineTokens(text)) * engineSecondsPerToken;
    const auto atTop = speakWith(engine, text, 1.1F);
    EXPECT_EQ(atTop.size(), engineWantedSamples(seconds, 1.1F, 48000));
    EXPECT_EQ(speakWith(engine, text, 0.8F).size(), engineWantedSamples(seconds, 0.8F, 48000));
    EXPECT_EQ(speakWith(engine, text, 2.0F), SupertonicText::timeStretch(atTop, 2.0F / 1.1F, 48000));
}

TEST(Engine, PausesStandOnlyBetweenChunksThatMadeSound) {
    const EngineModelFolder folder;
    auto engine = folder.load();
    const auto first = speakWith(engine, "First part.").size();
    const auto second = speakWith(engine, "And the second part.").size();
    const std::string both = "First part.\n\nAnd the second part.";
    EXPECT_EQ(speakWith(engine, both, 1, 8, 0).size(), first + second);
    const auto paused = speakWith(engine, both, 1, 8, 0.3);
    ASSERT_EQ(paused.size(), first + second + 14400);
    EXPECT_TRUE(std::all_of(paused.begin() + first, paused.begin() + first + 14400, [](float s) { return s == 0; }));
}

// At 44.1 kHz the pause is 13,230 samples, about 14,400 once the speech is brought to 48 kHz.
TEST(Engine, PausesAtTheModelsRateBeforeResampling) {
    const EngineModelFolder folder({{"onnx/tts.json", "tts_44100.json"}});
    auto engine = folder.load();
    ASSERT_EQ(engine.sampleRate(), 44100);
    const auto first = speakWith(engine, "First part.").size();
    const auto second = speakWith(engine, "And the second part.").size();
    const auto paused = speakWith(engine, "First part.\n\nAnd the second part.", 1, 8, 0.3);
    EXPECT_NEAR(static_cast<double>(paused.size()), first + second + 13230 * 48000.0 / 44100, 3);
    EXPECT_NEAR(static_cast<double>(engineLongestQuiet(paused)), 14400, 60);
}

// The duration predictor that says (sum of the ids) ÷ 100 seconds, with a token table of the tests' own: "a" is 1 s,
// "x" exactly 600 s, "y" 600.01 s.
struct SecondsByLetter {
    const EngineModelFolder folder{{{"onnx/duration_predictor.onnx", "duration_predictor_ids.onnx"}}};
    Engine engine = load();

    Engine load() const {
        std::vector<std::int64_t> table(128, 0);
        table['a'] = 100;
        table['x'] = 60000;
        table['y'] = 60001;
        folder.write("onnx/unicode_indexer.json", table);
        return folder.load();
    }
};

// Chunks of up to 600 s are spoken, longer ones not.
TEST(Engine, SpeaksChunksOfUpToSixHundredSeconds) {
    SecondsByLetter model;
    auto& engine = model.engine;
    const auto one = speakWith(engine, "a").size();
    ASSERT_EQ(one, 48000u);
    struct Case {
        std::string text;
        std::size_t samples;
    };
    for (const auto& c :
         {Case{"x", 28'800'000}, Case{"y", 0}, Case{"a\n\ny\n\na", 2 * one + 14400}, Case{"y\n\na", one}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(speakWith(engine, c.text).size(), c.samples);
    }
}

// What speech a text would make is told before any of it is made: the chunks' seconds at the model's speed,
// stretched above 1.1, with pauses only between chunks that make sound.
TEST(Engine, TellsBeforeSpeakingWhetherTheSpeechWouldPassALength) {
    SecondsByLetter model;
    auto& engine = model.engine;
    struct Case {
        std::string text;
        float speed;
        double pause;
        double seconds;
        bool longer;
    };
    for (const auto& c : {Case{"x", 1, 0.3, 600, false}, Case{"x\n\na", 1, 0, 600, true}, Case{"y", 1, 0.3, 1, false},
                          Case{"a\n\na", 1, 0.5, 2.4, true}, Case{"a\n\na", 1, 0.5, 2.5, false},
                          Case{"a\n\ny\n\na", 1, 0.5, 2.6, false}, Case{"a", 0.5, 0, 1.9, true},
                          Case{"x\n\nx", 2, 0, 600.01, false}, Case{"x\n\nx", 2, 0.3, 600.01, true}}) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.speed));
        EXPECT_EQ(engine.speaksLongerThan(c.text, "en", "F1", c.speed, c.pause, c.seconds), c.longer);
    }
    EXPECT_THROW(engine.speaksLongerThan("a", "en", "Z9", 1, 0, 1), Failure);
}

TEST(Engine, SendsTheTokenTablesIdsAndMinusOneBeyondIt) {
    const EngineModelFolder folder({{"onnx/duration_predictor.onnx", "duration_predictor_ids.onnx"}});
    std::ifstream tableFile(folder.path() / "onnx" / "unicode_indexer.json");
    const auto table = nlohmann::json::parse(tableFile).get<std::vector<std::int64_t>>();
    auto engine = folder.load();
    for (const std::string text : {"plain words", "жук and more", "日本 text"}) {
        SCOPED_TRACE(text);
        std::int64_t sum = 0;
        text::forEachCodePoint(SupertonicText::prepare(text, "en"), [&](const text::CodePoint& point) {
            sum += point.value < table.size() ? table[point.value] : -1;
        });
        const float seconds = static_cast<float>(sum) / 100.0F;
        EXPECT_EQ(speakWith(engine, text).size(), engineWantedSamples(seconds, 1, 48000));
    }
}

TEST(Engine, RefusesAnUnknownVoiceBeforeAnyGraphRuns) {
    // A duration predictor without its output would fail any chunk.
    const EngineModelFolder folder({{"onnx/duration_predictor.onnx", "duration_predictor_no_output.onnx"}});
    auto engine = folder.load();
    for (const std::string voice : {"Z9", "f1", ""}) {
        try {
            speakWith(engine, "Hello.", 1, 8, 0.3, voice);
            ADD_FAILURE() << voice << " spoke";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), "unknown voice " + voice);
        }
    }
}

TEST(Engine, RefusesStylesThatLackAPart) {
    const auto entry = [](nlohmann::json dims) { return nlohmann::json{{"dims", dims}, {"data", {1, 2}}}; };
    struct Case {
        nlohmann::json style;
        std::string error;
    };
    const std::vector<Case> cases{
        {{{"style_ttl", entry({1, 2})}}, "voice F1 has no style_dp"},
        {{{"style_ttl", entry({1, 2})}, {"style_dp", {1, 2}}}, "voice F1 has no style_dp"},
        {{{"style_ttl", {{"data", {1, 2}}}}, {"style_dp", entry({1, 2})}}, "voice F1 has no style_ttl"},
        {{{"style_ttl", entry({1, 2.5})}, {"style_dp", entry({1, 2})}}, "voice F1 has no style_ttl"},
        {nlohmann::json::array({1, 2}), "unknown voice F1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style.dump());
        const EngineModelFolder folder;
        folder.write("voice_styles/F1.json", c.style);
        auto engine = folder.load();
        try {
            speakWith(engine, "Hello.");
            ADD_FAILURE() << "spoke";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), c.error);
        }
    }
}

// A style whose data does not fill its dims, and an estimator whose latent has twice the frames it was given.
TEST(Engine, FailsOnTensorsThatDoNotFitTheirShape) {
    for (const auto& [file, variant] :
         {std::pair<std::string, std::string>{"voice_styles/F1.json", "style_not_fitting.json"},
          {"onnx/vector_estimator.onnx", "vector_estimator_doubled.onnx"}}) {
        SCOPED_TRACE(variant);
        const EngineModelFolder folder({{file, variant}});
        auto engine = folder.load();
        try {
            speakWith(engine, "Hello.");
            ADD_FAILURE() << "spoke";
        } catch (const Failure& failure) {
            EXPECT_NE(failure.description().find("do not fit a tensor of shape"), std::string::npos);
        }
    }
}

TEST(Engine, FailsOnGraphsWithoutTheirOutput) {
    for (const auto& [file, variant] :
         {std::pair<std::string, std::string>{"onnx/duration_predictor.onnx", "duration_predictor_no_output.onnx"},
          {"onnx/text_encoder.onnx", "text_encoder_no_output.onnx"}}) {
        SCOPED_TRACE(variant);
        const EngineModelFolder folder({{file, variant}});
        auto engine = folder.load();
        EXPECT_THROW(speakWith(engine, "Hello."), Ort::Exception);
    }
}

TEST(Engine, ReadsAStyleOnlyOnce) {
    const EngineModelFolder folder;
    auto engine = folder.load();
    const auto before = speakWith(engine, "Hello.", 1, 8, 0.3, "F2");
    folder.write("voice_styles/F2.json", nlohmann::json::array());
    EXPECT_EQ(speakWith(engine, "Hello.", 1, 8, 0.3, "F2"), before);
}

// The vocoder plays the latent's values × 0.1 and the estimator changes nothing: what is heard is the noise, here
// of a 600 s chunk ("a" is worth 60,000 ÷ 100 s): 8 channels of 30,000 frames.
TEST(Engine, StartsEveryChunkFromNewStandardNormalNoise) {
    const EngineModelFolder folder({{"onnx/duration_predictor.onnx", "duration_predictor_ids.onnx"},
                                    {"onnx/vector_estimator.onnx", "vector_estimator_pass_through.onnx"},
                                    {"onnx/vocoder.onnx", "vocoder_playing_latent.onnx"}});
    std::vector<std::int64_t> table(128, 0);
    table['a'] = 60000;
    folder.write("onnx/unicode_indexer.json", table);
    auto engine = folder.load();
    const auto first = speakWith(engine, "a");
    const auto second = speakWith(engine, "a");
    ASSERT_EQ(first.size(), 240'000u);
    EXPECT_NE(first, second);
    // Away from the faded ends.
    const std::vector<float> middle(first.begin() + 500, first.end() - 500);
    const double mean = std::accumulate(middle.begin(), middle.end(), 0.0) / middle.size();
    double squares = 0;
    for (const float value : middle) squares += (value - mean) * (value - mean);
    EXPECT_NEAR(mean, 0, 0.002);
    EXPECT_NEAR(std::sqrt(squares / middle.size()), 0.1, 0.002);
    // The first uniform is at least 0.0001, so no value lies beyond √(−2 ln 0.0001) × 0.1.
    EXPECT_LE(enginePeak(first), 0.42919F);
}

TEST(Engine, GivesNothingForASilentTextAndStillTimesTheMark) {
    const EngineModelFolder folder({{"onnx/duration_predictor.onnx", "duration_predictor_ids.onnx"}});
    folder.write("onnx/unicode_indexer.json", std::vector<std::int64_t>(128, 0));
    auto engine = folder.load();
    for (const std::string text : {"", "zero seconds.\n\nAnd none here."}) {
        engine.setLastMarkMs(-1);
        EXPECT_TRUE(speakWith(engine, text).empty());
        EXPECT_GE(engine.lastMarkMs(), 0);
    }
}

}  // namespace
}  // namespace tolvex
