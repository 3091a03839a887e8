#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Interpreter/SpeechSegmenter.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

using test::SpokenAudio;

constexpr double spokenRate = SpokenAudio::sampleRate;
constexpr std::size_t spokenFrame = SpeechSegmenter::frame;

// Where a phrase lies in the stream it was cut from, in samples.
struct SpokenPhrase {
    std::size_t start;
    std::size_t end;
};

// The stream pushed in 20 ms blocks, as a capture hands it over; each phrase found in the stream.
std::vector<SpokenPhrase> spokenPhrasesOf(const std::vector<float>& stream) {
    SpeechSegmenter segmenter;
    std::vector<std::vector<float>> phrases;
    for (std::size_t start = 0; start < stream.size(); start += 320) {
        const auto block = std::span(stream).subspan(start, std::min<std::size_t>(320, stream.size() - start));
        for (auto& phrase : segmenter.push(block)) phrases.push_back(std::move(phrase));
    }
    std::vector<SpokenPhrase> found;
    for (const auto& phrase : phrases) {
        const auto at = std::search(stream.begin(), stream.end(), phrase.begin(), phrase.end());
        EXPECT_NE(at, stream.end());
        const auto start = std::size_t(at - stream.begin());
        found.push_back({start, start + phrase.size()});
    }
    return found;
}

double spokenSeconds(std::size_t samples) { return double(samples) / spokenRate; }

TEST(SpeechSegmenterSpoken, CutsSentencesAtTheirPauses) {
    // Each sentence with half a second of silence on each side: one second between sentences.
    const std::vector<std::string> sentences{"The weather is fine today.", "We will take the train to the coast.",
                                             "Please bring a warm coat."};
    std::vector<float> stream;
    std::vector<std::pair<double, double>> voiced;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        test::TempDir dir;
        const SpokenAudio audio = SpokenAudio::make(dir.path(), sentences[i], 0.5);
        const auto [from, to] = audio.audibleSpan();
        voiced.emplace_back(spokenSeconds(stream.size()) + from, spokenSeconds(stream.size()) + to);
        stream.insert(stream.end(), audio.samples.begin(), audio.samples.end());
    }

    const std::vector<SpokenPhrase> phrases = spokenPhrasesOf(stream);
    ASSERT_EQ(phrases.size(), sentences.size());
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        SCOPED_TRACE(sentences[i]);
        const double start = spokenSeconds(phrases[i].start);
        const double end = spokenSeconds(phrases[i].end);
        // The whole 300 ms of pre-roll before the first loud frame and 210 ms of tail after the last, each within
        // a frame of the first and last audible sample.
        EXPECT_LE(start, voiced[i].first - 0.27);
        EXPECT_GE(start, voiced[i].first - 0.33);
        EXPECT_GE(end, voiced[i].second + 0.18);
        EXPECT_LE(end, voiced[i].second + 0.24);
    }
}

TEST(SpeechSegmenterSpoken, CutsALongSentenceAtItsQuietestMoments) {
    test::TempDir dir;
    const SpokenAudio audio = SpokenAudio::make(
        dir.path(),
        "and so we walked along the river and over the old stone bridge and through the market where people were "
        "selling apples and bread and cheese and then we went up the hill towards the castle where we met our friends "
        "who had been waiting for us since early in the morning",
        0.5);
    const std::vector<float>& stream = audio.samples;
    const auto [from, to] = audio.audibleSpan();
    ASSERT_GT(to - from, 9);

    std::vector<double> levels;
    for (std::size_t start = 0; start + spokenFrame <= stream.size(); start += spokenFrame) {
        levels.push_back(test::rms(std::span(stream).subspan(start, spokenFrame)));
    }
    const std::vector<SpokenPhrase> phrases = spokenPhrasesOf(stream);
    ASSERT_GE(phrases.size(), 2u);
    std::size_t forcedCuts = 0;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        SCOPED_TRACE("phrase " + std::to_string(i));
        EXPECT_LE(phrases[i].end - phrases[i].start, 200 * spokenFrame);
        const bool next = i + 1 < phrases.size() && phrases[i + 1].start == phrases[i].end;
        if (!next) continue;
        // A phrase cut without a pause ends at the quietest frame of the last 100 of its 200-frame window.
        ++forcedCuts;
        const std::size_t first = phrases[i].start / spokenFrame;
        const std::size_t cut = phrases[i].end / spokenFrame - 1;
        const auto searched = std::span(levels).subspan(first + 100, 100);
        const double quietest = *std::ranges::min_element(searched);
        EXPECT_NEAR(levels[cut], quietest, 1e-9 + 1e-6 * quietest);
        EXPECT_GE(cut, first + 100);
    }
    EXPECT_GE(forcedCuts, 1u);
}

}  // namespace
}  // namespace tolvex
