/*
 * Covers the steps around speech synthesis: chunks() splits a text into pieces, prepare() cleans a
 * piece and wraps it in language tags, and trimSilence() and timeStretch() work on samples. The
 * functions are called directly and share no state, so the tests can run in any order. Inputs are
 * chosen so that the result can be counted by hand or measured, such as the pitch of a tone after
 * stretching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SpeechOutput/SupertonicText.hpp"

namespace tolvex {
namespace {

using Chunks = std::vector<std::string>;

std::vector<float> sineWave(double frequency, int rate, std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
    return samples;
}

// The frequency of a tone from its upward zero crossings.
double frequency(const std::vector<float>& samples, int rate) {
    // n crossings enclose n - 1 periods: with crossings at samples 109, 218 and 327 and a rate of
    // 48000 the result is 2 × 48000 / 218 ≈ 440 Hz. At least two crossings are needed, or the span
    // is zero.
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    }
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

TEST(SupertonicTextChunks, PackSentencesUpToTheLimitWithinParagraphs) {
    const std::string a200 = std::string(199, 'a') + ".";
    const std::string b200 = std::string(199, 'b') + ".";
    const std::string long500 = std::string(499, 'c') + ".";
    EXPECT_EQ(SupertonicText::chunks("", "en"), Chunks{});
    EXPECT_EQ(SupertonicText::chunks(" \n\t\n ", "en"), Chunks{});
    // A line break separates chunks even where both sides would fit together, and blank lines give
    // no chunk.
    EXPECT_EQ(SupertonicText::chunks("  One. Two.\n \n\nThree.  ", "en"), (Chunks{"One. Two.", "Three."}));
    EXPECT_EQ(SupertonicText::chunks("Dr. Smith arrived. He sat down.", "en"),
              Chunks{"Dr. Smith arrived. He sat down."});
    EXPECT_EQ(SupertonicText::chunks(a200 + " " + b200, "en"), (Chunks{a200, b200}));  // 200 + 1 + 200 > 300
    // A single sentence over the limit of 300 is kept whole, not cut.
    EXPECT_EQ(SupertonicText::chunks(long500, "en"), Chunks{long500});
    EXPECT_EQ(SupertonicText::chunks(long500 + " Short.", "en"), (Chunks{long500, "Short."}));
    // 150 + 1 + 149 fits 300 exactly; one more character does not.
    const std::string s150 = std::string(149, 'd') + ".", s149 = std::string(148, 'e') + "!";
    EXPECT_EQ(SupertonicText::chunks(s150 + " " + s149, "en"), Chunks{s150 + " " + s149});
    EXPECT_EQ(SupertonicText::chunks(s150 + " e" + s149, "en"), (Chunks{s150, "e" + s149}));
    // Characters, not bytes: 150 two-byte letters are 150 characters.
    std::string wide;
    for (int i = 0; i < 149; ++i) wide += "é";
    wide += ".";
    // In bytes this would be 299 + 1 + 149 = 449 and break; in characters it is 300 and fits.
    EXPECT_EQ(SupertonicText::chunks(wide + " " + s149, "en").size(), 1u);
}

TEST(SupertonicTextChunks, KoreanAndJapaneseUseTheShorterLimit) {
    const std::string sixty(60, 'x');
    const auto text = sixty + ". " + sixty + ".";  // 61 + 1 + 61 = 123
    EXPECT_EQ(SupertonicText::chunks(text, "en").size(), 1u);
    EXPECT_EQ(SupertonicText::chunks(text, "ko").size(), 2u);
    EXPECT_EQ(SupertonicText::chunks(text, "ja").size(), 2u);
    // The shorter limit, 120, goes with the exact codes ko and ja; ja-JP gets the usual 300.
    EXPECT_EQ(SupertonicText::chunks(text, "ja-JP").size(), 1u);
}

TEST(SupertonicTextChunks, SentencesEndAfterFullStopsButNotAfterAbbreviations) {
    // Under the 120-character limit the first part (104 characters with its mark) and the rest (31) do not fit
    // together, so a sentence break shows as two chunks.
    const std::string head(100, 'a'), tail(30, 'b');
    struct Case {
        std::string mark;
        bool breaks;
    };
    // A single capital letter counts as an initial, so J. does not end a sentence, while j. and
    // JJ. do.
    for (const auto& [mark, breaks] : std::vector<Case>{{"do.", true},
                                                        {"Mr.", false},
                                                        {"Mrs.", false},
                                                        {"Ms.", false},
                                                        {"Dr.", false},
                                                        {"Prof.", false},
                                                        {"Sr.", false},
                                                        {"Jr.", false},
                                                        {"etc.", false},
                                                        {"vs.", false},
                                                        {"Inc.", false},
                                                        {"Ltd.", false},
                                                        {"St.", false},
                                                        {"J.", false},
                                                        {"is!", true},
                                                        {"is?", true},
                                                        {"j.", true},
                                                        {"JJ.", true}}) {
        const auto text = head + " " + mark + " " + tail + ".";
        // Without a break the text is one sentence, over the limit but kept whole: 104 + 1 + 31 =
        // 136 characters for a mark of three.
        const auto expected = breaks ? Chunks{head + " " + mark, tail + "."} : Chunks{text};
        EXPECT_EQ(SupertonicText::chunks(text, "ja"), expected) << mark;
    }
}

TEST(SupertonicTextChunks, JapaneseSentencesEndWithoutSpaces) {
    EXPECT_EQ(SupertonicText::chunks("今日は。明日も。", "ja"), Chunks{"今日は。明日も。"});
    std::string first, second;
    for (int i = 0; i < 70; ++i) first += "今", second += "明";
    // 72 and 71 characters together exceed 120, which makes the break visible. The closing 」 stays
    // with the sentence before it, and spaces between sentences are dropped.
    EXPECT_EQ(SupertonicText::chunks(first + "。」" + second + "！", "ja"), (Chunks{first + "。」", second + "！"}));
    EXPECT_EQ(SupertonicText::chunks(first + "。  " + second + "？", "ja"), (Chunks{first + "。", second + "？"}));
}

TEST(SupertonicTextPrepare, CleansTheTextForTheModel) {
    struct Case {
        std::string in, out;
    };
    // Some symbols become words or spaces and others vanish, runs of the same quote shrink to one,
    // and spaces collapse and disappear before punctuation. Ligatures and fractions are taken
    // apart, so ½ turns into 1, a fraction slash and 2. A full stop is added only when the text
    // does not already end in punctuation or a closing mark such as a quote, a bracket or »; empty
    // text therefore becomes a lone full stop.
    for (const auto& [in, out] : std::vector<Case>{
             {"Hello world", "<en>Hello world.</en>"},
             {"Hi , there !", "<en>Hi, there!</en>"},
             {"", "<en>.</en>"},
             {"Great work 👍🎉", "<en>Great work.</en>"},
             {"☀ Sunny ✈ flight 🇵🇱", "<en>Sunny flight.</en>"},
             {"Tools, e.g., hammers", "<en>Tools, for example, hammers.</en>"},
             {"One, i.e., two", "<en>One, that is, two.</en>"},
             {"\u201CQuoted\u201D \u2014 yes \u2013 no", "<en>\"Quoted\" - yes - no.</en>"},
             {"It\u2019s `fine\u2018", "<en>It's'fine'</en>"},  // no space before an apostrophe
             {"mail@host", "<en>mail at host.</en>"},
             {"[a]|b/c#d\u2192e\u2190f_g", "<en>a b c d e f g.</en>"},
             {"say \"\"\"hi\"\" ''''ok'", "<en>say \"hi\"'ok'</en>"},
             {"\uFB01ne \u00BD", "<en>fine 1\u20442.</en>"},
             {"Price \u00A9 2024\\", "<en>Price 2024.</en>"},
             {"  spaced \t\n out  ", "<en>spaced out.</en>"},
             {"Quote \u00BB", "<en>Quote \u00BB</en>"},
             {"(aside)", "<en>(aside)</en>"},
         }) {
        EXPECT_EQ(SupertonicText::prepare(in, "en"), out) << in;
    }
    EXPECT_EQ(SupertonicText::prepare("終わり。", "ja"), "<ja>終わり。</ja>");
    // The language code goes into the tags as given, region included.
    EXPECT_EQ(SupertonicText::prepare("x", "pt-BR"), "<pt-BR>x.</pt-BR>");
}

TEST(SupertonicTextTrimSilence, CutsToTheSoundWithMarginsAndFades) {
    const int rate = 48000;
    // One second of silence, half a second of tone, then one more second of silence.
    std::vector<float> samples(rate, 0.0f);
    const auto tone = sineWave(440, rate, rate / 2);
    samples.insert(samples.end(), tone.begin(), tone.end());
    samples.resize(samples.size() + rate, 0.0f);

    const auto trimmed = SupertonicText::trimSilence(samples, rate, 0.05, 0.1);
    ASSERT_EQ(trimmed.size(), static_cast<std::size_t>(rate * 65 / 100));       // 0.05 + 0.5 + 0.1 seconds
    // The tone starts after the leading margin of 0.05 × 48000 = 2400 samples. The fades stay
    // inside the margins, which is why the tone compares equal.
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), trimmed.begin() + 2400));  // the tone itself is untouched
    EXPECT_EQ(trimmed.front(), 0.0f);
    EXPECT_EQ(trimmed.back(), 0.0f);
}

TEST(SupertonicTextTrimSilence, FadesEvenWhenNothingIsCut) {
    const auto tone = std::vector<float>(4800, 0.5f);
    const auto trimmed = SupertonicText::trimSilence(tone, 48000, 0.05, 0.1);
    ASSERT_EQ(trimmed.size(), tone.size());
    EXPECT_EQ(trimmed.front(), 0.0f);
    EXPECT_EQ(trimmed.back(), 0.0f);
    // Halfway up the fade: sample 120 has half of 0.5, and by sample 2400 the level is full again.
    EXPECT_EQ(trimmed[120], 0.25f);
    EXPECT_EQ(trimmed[2400], 0.5f);
}

TEST(SupertonicTextTrimSilence, LeavesShortAndSilentInputAlone) {
    // One sample short of four 10 ms frames of 480 samples. Such input comes back as it is,
    // without even the fades.
    const std::vector<float> short3Frames(3 * 480 + 479, 0.5f);
    EXPECT_EQ(SupertonicText::trimSilence(short3Frames, 48000, 0, 0), short3Frames);
    const std::vector<float> silent(48000, 0.0f);
    EXPECT_EQ(SupertonicText::trimSilence(silent, 48000, 0.05, 0.1), silent);
    EXPECT_EQ(SupertonicText::trimSilence({}, 48000, 0.05, 0.1), std::vector<float>{});
    // Below 100 Hz a frame is one sample, and a fade one sample at each end.
    EXPECT_EQ(SupertonicText::trimSilence({0, 0, 1, 1, 1, 0, 0, 0}, 50, 0, 0), (std::vector<float>{0, 1, 0}));
}

TEST(SupertonicTextTimeStretch, ChangesTheLengthAndKeepsThePitch) {
    const int rate = 48000;
    const auto tone = sineWave(440, rate, 2 * rate);
    // A speed of 2 halves the length, with one 25 ms frame (1200 samples) of tolerance. Merely
    // playing the samples twice as fast would give 880 Hz, so the frequency check tells stretching
    // from resampling.
    const auto faster = SupertonicText::timeStretch(tone, 2, rate);
    EXPECT_NEAR(static_cast<double>(faster.size()), rate, 1200);
    EXPECT_NEAR(frequency(faster, rate), 440, 440 * 0.02);
    const auto slower = SupertonicText::timeStretch(tone, 0.75, rate);
    EXPECT_NEAR(static_cast<double>(slower.size()), 2 * rate / 0.75, 1200);
    EXPECT_NEAR(frequency(slower, rate), 440, 440 * 0.02);

    const auto at44 = sineWave(300, 44100, 44100);
    // 44100 / 1.5 = 29400 samples, again within one 25 ms frame, here 1102 samples.
    EXPECT_NEAR(static_cast<double>(SupertonicText::timeStretch(at44, 1.5, 44100).size()), 44100 / 1.5, 1102);
}

// Speeds are held to 0.5..2.5, so a value beyond gives the very output of the nearer limit. Close
// to 1, as at 1.01 and 0.99, the input comes back untouched, while 1.03 already changes it.
TEST(SupertonicTextTimeStretch, ClampsTheRateAndLeavesNearOneAlone) {
    const int rate = 48000;
    const auto tone = sineWave(440, rate, rate);
    EXPECT_EQ(SupertonicText::timeStretch(tone, 1.01, rate), tone);
    EXPECT_EQ(SupertonicText::timeStretch(tone, 0.99, rate), tone);
    EXPECT_EQ(SupertonicText::timeStretch(tone, 3, rate), SupertonicText::timeStretch(tone, 2.5, rate));
    EXPECT_EQ(SupertonicText::timeStretch(tone, 0.2, rate), SupertonicText::timeStretch(tone, 0.5, rate));
    EXPECT_NE(SupertonicText::timeStretch(tone, 1.03, rate), tone);
    // Two frames (2 × 1200 samples) or fewer are too short to stretch.
    const auto shortTone = sineWave(440, rate, 2400);
    EXPECT_EQ(SupertonicText::timeStretch(shortTone, 2, rate), shortTone);
    // Low rates use 16-sample frames.
    const auto low = sineWave(20, 400, 400);
    // 25 ms at 400 Hz would be 10 samples, so the minimum of 16 applies; half of 400 is 200, give
    // or take one frame.
    EXPECT_NEAR(static_cast<double>(SupertonicText::timeStretch(low, 2, 400).size()), 200, 16);
}

}  // namespace
}  // namespace tolvex
