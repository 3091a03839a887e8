#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Concurrency/TaskContext.hpp"
#include "Recognition/Dictation.hpp"

namespace tolvex {
namespace {

using Dictation::Piece;
using Wave = std::vector<float>;

std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

std::int16_t lastSample(const std::string& bytes) {
    const auto low = static_cast<unsigned char>(bytes[bytes.size() - 2]);
    const auto high = static_cast<unsigned char>(bytes[bytes.size() - 1]);
    return static_cast<std::int16_t>(low | (high << 8));
}

Wave constant(std::size_t count, float value) { return Wave(count, value); }

// A sine of the given amplitude: its RMS is amplitude / √2.
Wave tone(std::size_t count, float amplitude) {
    Wave wave(count);
    for (std::size_t k = 0; k < count; ++k) wave[k] = amplitude * std::sin(0.3f * static_cast<float>(k));
    return wave;
}

Wave operator+(Wave a, const Wave& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DictationWav, HeaderAndSamples) {
    const std::string empty = Dictation::encodeWav({}, 16000);
    ASSERT_EQ(empty.size(), 44u);
    EXPECT_EQ(empty.substr(0, 4), "RIFF");
    EXPECT_EQ(u32At(empty, 4), 36u);
    EXPECT_EQ(empty.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(empty, 16), 16u);
    EXPECT_EQ(u32At(empty, 20), 0x00010001u);  // PCM, one channel
    EXPECT_EQ(u32At(empty, 24), 16000u);
    EXPECT_EQ(u32At(empty, 28), 32000u);
    EXPECT_EQ(u32At(empty, 32), 0x00100002u);  // two bytes a frame, 16 bits
    EXPECT_EQ(empty.substr(36, 4), "data");
    EXPECT_EQ(u32At(empty, 40), 0u);

    const Wave three{0.1f, 0.2f, 0.3f};
    const std::string wav = Dictation::encodeWav(three, 48000);
    EXPECT_EQ(wav.size(), 50u);
    EXPECT_EQ(u32At(wav, 4), 42u);
    EXPECT_EQ(u32At(wav, 40), 6u);
    EXPECT_EQ(u32At(wav, 24), 48000u);

    const std::vector<std::pair<float, std::int16_t>> cases{
        {1.0f, 32767},   {-1.0f, -32768}, {2.0f, 32767},   {std::numeric_limits<float>::quiet_NaN(), 32767},
        {-3.0f, -32768}, {0.5f, 16383},   {-0.5f, -16384}, {0.0f, 0}};
    for (const auto& [sample, expected] : cases) {
        const Wave one{sample};
        EXPECT_EQ(lastSample(Dictation::encodeWav(one, 16000)), expected) << sample;
    }
    const Wave one{1.0f};
    const std::string bytes = Dictation::encodeWav(one, 16000);
    EXPECT_EQ(static_cast<unsigned char>(bytes[44]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[45]), 0x7F);
    EXPECT_THROW(Dictation::encodeWav({}, 2147483648LL), std::length_error);
}

TEST(DictationLoudness, LevelsAndSilence) {
    EXPECT_NEAR(Dictation::rmsLevel(constant(100, 0.1f)), 0.4f, 1e-6);
    EXPECT_EQ(Dictation::rmsLevel(constant(100, 0.3f)), 1.0f);
    EXPECT_EQ(Dictation::rmsLevel({}), 0.0f);
    EXPECT_TRUE(Dictation::isSilent(Wave{0.004f, -0.0049f}));
    EXPECT_FALSE(Dictation::isSilent(Wave{0.005f}));
    EXPECT_FALSE(Dictation::isSilent(Wave{0.0f, -0.005f}));
    EXPECT_TRUE(Dictation::isSilent({}));
}

TEST(DictationLoudness, EndsQuiet) {
    const int rate = 1000;
    EXPECT_TRUE(Dictation::endsQuiet(constant(400, 0.5f), 0.5, rate));  // shorter than the tail window
    EXPECT_TRUE(Dictation::endsQuiet(constant(400, 0.5f), 0.0, rate));  // no window
    EXPECT_TRUE(Dictation::endsQuiet(constant(4000, 0.5f) + constant(500, 0.001f), 0.5, rate));
    EXPECT_FALSE(Dictation::endsQuiet(constant(5000, 0.5f), 0.5, rate));
    EXPECT_TRUE(Dictation::endsQuiet(constant(4000, 0.5f) + constant(500, 0.01f), 0.5, rate));
    // The loud part lies more than ten seconds back: against the last ten seconds the tail is not quiet.
    EXPECT_FALSE(Dictation::endsQuiet(constant(2000, 0.5f) + constant(11000, 0.01f), 0.5, rate));
}

TEST(DictationLoudness, QuietSince) {
    const int rate = 1000;  // frames of 100 samples
    const Wave speechThenQuiet = constant(1000, 0.5f) + constant(1000, 0.01f);
    EXPECT_TRUE(Dictation::quietSince(1000, speechThenQuiet, rate));
    EXPECT_FALSE(Dictation::quietSince(1000, constant(1000, 0.5f) + constant(1000, 0.1f), rate));
    EXPECT_TRUE(Dictation::quietSince(2000, speechThenQuiet, rate));      // start at the end
    EXPECT_FALSE(Dictation::quietSince(0, constant(100, 0.002f), rate));  // reference 0: 0.002 is loud
    EXPECT_TRUE(Dictation::quietSince(0, constant(100, 0.001f), rate));
    EXPECT_FALSE(Dictation::quietSince(-1, speechThenQuiet, rate));
    EXPECT_FALSE(Dictation::quietSince(2001, speechThenQuiet, rate));
    EXPECT_FALSE(Dictation::quietSince(0, speechThenQuiet, 9));
    // A short loud window at the very end counts.
    EXPECT_FALSE(Dictation::quietSince(1000, speechThenQuiet + constant(5, 0.5f), rate));
}

TEST(DictationCuts, TrimSilence) {
    const int rate = 16000;
    const Wave quiet = constant(16000, 0.001f);
    EXPECT_EQ(Dictation::trimSilence(quiet, rate), quiet);
    const Wave wave = constant(16000, 0.0f) + constant(3200, 0.5f) + constant(16000, 0.0f);
    const Wave trimmed = Dictation::trimSilence(wave, rate);
    EXPECT_EQ(trimmed.size(), 3200u + 2 * 3200);
    EXPECT_EQ(trimmed.front(), 0.0f);
    EXPECT_EQ(trimmed[3200], 0.5f);
    // Margins are clipped to the recording.
    const Wave loudStart = constant(640, 0.5f) + constant(16000, 0.0f);
    EXPECT_EQ(Dictation::trimSilence(loudStart, rate).size(), 640u + 3200);
    EXPECT_EQ(Dictation::trimSilence(Wave{0.5f}, 10), Wave{0.5f});
}

TEST(DictationCuts, QuietCut) {
    const int rate = 16000;  // frames of 800 samples
    EXPECT_EQ(Dictation::quietCut(constant(1599, 0.5f), 10, rate), 1599u);
    EXPECT_EQ(Dictation::quietCut(constant(100, 0.5f), 10, 19), 100u);
    // Equal energies everywhere: the pair at the very beginning of the search stretch.
    const Wave even = constant(20 * 16000, 0.3f);
    EXPECT_EQ(Dictation::quietCut(even, 10, rate), 10u * 16000 + 800);
    // A quiet gap of two frames in loud speech: the cut falls between them.
    const Wave gap = constant(15 * 16000, 0.5f) + constant(1600, 0.0f) + constant(4 * 16000, 0.5f);
    EXPECT_EQ(Dictation::quietCut(gap, 10, rate), 15u * 16000 + 800);
}

TEST(DictationCuts, PiecesTileTheRecording) {
    const int rate = 1000;
    EXPECT_TRUE(Dictation::pieces({}, 5, rate).empty());
    EXPECT_EQ(Dictation::pieces(constant(28000, 0.1f), 7, rate), (std::vector<Piece>{{7, 28007}}));
    EXPECT_EQ(Dictation::pieces(constant(28001, 0.1f), 0, rate).size(), 2u);
    for (std::size_t count : {28001u, 60000u, 123457u}) {
        const Wave wave = tone(count, 0.3f);
        const auto pieces = Dictation::pieces(wave, 100, rate);
        std::int64_t at = 100;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            EXPECT_EQ(pieces[k].lower, at);
            EXPECT_LT(pieces[k].lower, pieces[k].upper);
            EXPECT_LE(pieces[k].upper - pieces[k].lower, 28 * rate);
            if (k + 1 < pieces.size()) {
                EXPECT_GE(pieces[k].upper - pieces[k].lower, rate);
            }
            at = pieces[k].upper;
        }
        EXPECT_EQ(at, static_cast<std::int64_t>(100 + count));
    }
}

TEST(DictationCommands, DraftNeedsAndArguments) {
    EXPECT_EQ(Dictation::draftNeeds(0), 6400);
    EXPECT_EQ(Dictation::draftNeeds(1), 11200);
    const std::vector<std::string> vad{
        "--vad", "--vad-model",     "v.bin", "--vad-speech-pad-ms", "400", "--vad-min-silence-duration-ms",
        "1000",  "--vad-threshold", "0.2"};
    EXPECT_EQ(Dictation::vadArgs("v.bin"), vad);
    std::vector<std::string> args{"-m", "m.bin", "-f", "a.wav", "-l", "auto", "-t", "4", "-nt", "-ng"};
    args.insert(args.end(), vad.begin(), vad.end());
    EXPECT_EQ(Dictation::whisperArgs("m.bin", "v.bin", "a.wav", "", 4, false), args);
    args[5] = "de";
    args.erase(args.begin() + 9);
    EXPECT_EQ(Dictation::whisperArgs("m.bin", "v.bin", "a.wav", "de", 4, true), args);
}

TEST(DictationCommands, WordsArgsUseTheBoundTerms) {
    EXPECT_TRUE(Dictation::wordsArgs("en").empty());
    auto context = TaskContext::current();
    context.dictationTerms = {"Oslo", "Bergen"};
    TaskContext::Scope scope(context);
    EXPECT_EQ(Dictation::wordsArgs("en"), (std::vector<std::string>{"--prompt", "Oslo, Bergen."}));
    EXPECT_TRUE(Dictation::wordsArgs("tr").empty());
}

}  // namespace
}  // namespace tolvex
