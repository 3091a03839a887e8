/*
 * Drives the speech segmenter with made-up streams in which every frame has a chosen level and
 * carries its own number, so a test can name the frames a phrase holds. Scripts of levels become
 * samples, the segmenter cuts them into phrases, and the helpers turn the phrases back into frame
 * ranges. The tests cover the learnt noise floor, cuts at pauses and at the length limit, closing
 * by hand, and what is kept or cleared between calls. The segmenter carries state from push to
 * push, so most cases start with a new one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Interpreter/SpeechSegmenter.hpp"

namespace tolvex {
namespace {

// A frame is 480 samples, 30 ms at 16000 samples a second.
constexpr std::size_t segFrame = SpeechSegmenter::frame;
// Below the lowest speech threshold in these tests, 0.006.
constexpr double segQuiet = 0.001;
// Above the highest threshold, 0.15, so these frames count as speech whatever floor has been
// learnt.
constexpr double segSpeech = 0.3;
constexpr int segIdBits = 16;

// A stream with one level per frame. Every sample of frame k has the frame's level as its magnitude, and the
// signs of its first 16 samples spell k, so a phrase tells which frames it holds.
std::vector<float> segStream(const std::vector<double>& levels) {
    std::vector<float> samples;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        for (std::size_t i = 0; i < segFrame; ++i) {
            // Bit i of k makes sample i negative: frame 5, binary 101, has samples 0 and 2
            // negative. The level must be above zero, since a negative zero is not less than 0 and
            // the number would be lost.
            const bool negative = i < segIdBits && ((k >> i) & 1);
            samples.push_back(float(negative ? -levels[k] : levels[k]));
        }
    }
    return samples;
}

// Which frames of a stream some whole frames of it are.
struct SegFrames {
    std::size_t first = 0;
    std::size_t count = 0;
    bool operator==(const SegFrames&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints, say, "frames 0+26" in a failure
// instead of raw bytes.
void PrintTo(const SegFrames& frames, std::ostream* out) { *out << "frames " << frames.first << "+" << frames.count; }

// Reads the number from the signs of the first frame alone and takes the count from the length.
SegFrames segFramesOf(const std::vector<float>& samples) {
    EXPECT_EQ(samples.size() % segFrame, 0u);
    // An empty run becomes {0, 0}, which equals the `{}` that the tables use for an empty
    // pre-roll.
    if (samples.empty()) return {};
    std::size_t first = 0;
    for (std::size_t i = 0; i < segIdBits; ++i) first |= std::size_t(samples[i] < 0) << i;
    return {first, samples.size() / segFrame};
}

std::vector<SegFrames> segFramesOf(const std::vector<std::vector<float>>& phrases) {
    std::vector<SegFrames> frames;
    for (const auto& phrase : phrases) frames.push_back(segFramesOf(phrase));
    return frames;
}

// Keeps "no phrase" apart from a phrase, so a test can expect std::nullopt.
std::optional<SegFrames> segFramesOf(const std::optional<std::vector<float>>& phrase) {
    if (!phrase) return std::nullopt;
    return segFramesOf(*phrase);
}

// `count` frames at `level`, appended to `levels`.
void segAdd(std::vector<double>& levels, std::size_t count, double level) { levels.insert(levels.end(), count, level); }

// Each pair is a run of frames: {{10, segQuiet}, {9, segSpeech}} gives levels 0 to 9 quiet and 10
// to 18 loud.
std::vector<double> segScript(std::initializer_list<std::pair<std::size_t, double>> runs) {
    std::vector<double> levels;
    for (const auto& [count, level] : runs) segAdd(levels, count, level);
    return levels;
}

TEST(SpeechSegmenter, TakesWholeFramesAndCarriesTheRest) {
    SpeechSegmenter segmenter;
    const std::vector<float> loud(segFrame, 0.5f);
    // One sample short of a frame: nothing is judged yet, so the time since speech stays infinite
    // and no phrase opens.
    EXPECT_TRUE(segmenter.push(std::span(loud).first(479)).empty());
    EXPECT_EQ(segmenter.carry().size(), 479u);
    EXPECT_EQ(segmenter.msSinceSpeech(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(segmenter.current());

    EXPECT_TRUE(segmenter.push(std::span(loud).first(1)).empty());
    EXPECT_TRUE(segmenter.carry().empty());
    EXPECT_EQ(segmenter.recentLevels().size(), 1u);
    EXPECT_EQ(segmenter.msSinceSpeech(), 0);
    ASSERT_TRUE(segmenter.current());
    // The phrase holds the 479 carried samples and the new one, with none lost.
    EXPECT_EQ(*segmenter.current(), loud);
}

// The script's frames pushed at once; the last frame is judged speech or not, and the floor read after it.
struct SegFloorCase {
    std::string name;
    std::vector<double> levels;
    double maxNoiseFloor;
    double noise;
    bool lastIsSpeech;
};

// The threshold is three times the floor but at least 0.006. The floor starts at 0.004, giving
// 0.012, and from the 10th frame on it is the level at index count / 10 of the sorted last 100,
// kept between 0.0005 and maxNoiseFloor. The frame being judged is already in that list: with 19
// levels the index is 1, and the sorted list starts 0.002, 0.004, so the floor is 0.004.
TEST(SpeechSegmenter, JudgesFramesAgainstTheLearntFloor) {
    const std::vector<SegFloorCase> cases{
        {"first 9 frames use 0.012", segScript({{8, 0.0001}, {1, 0.0119}}), 0.05, 0.004, false},
        {"above 0.012 in the first 9", segScript({{8, 0.0001}, {1, 0.0121}}), 0.05, 0.004, true},
        {"the 10th frame uses the learnt floor", segScript({{9, 0.0001}, {1, 0.0061}}), 0.05, 0.0005, true},
        {"floor at 0.0005: threshold 0.006", segScript({{200, 0.0001}, {1, 0.0059}}), 0.05, 0.0005, false},
        {"floor at 0.0005: above 0.006", segScript({{200, 0.0001}, {1, 0.0061}}), 0.05, 0.0005, true},
        {"floor capped at 0.05: threshold 0.15", segScript({{200, 0.1}, {1, 0.149}}), 0.05, 0.05, false},
        {"floor capped at 0.05: above 0.15", segScript({{200, 0.1}, {1, 0.151}}), 0.05, 0.05, true},
        {"the 10th percentile of the last 100 only", segScript({{100, 0.001}, {90, 0.03}, {10, 0.002}}), 0.05, 0.03,
         false},
        {"index 10 of 100", segScript({{89, 0.01}, {10, 0.002}, {1, 0.004}}), 0.05, 0.004, false},
        {"index 1 of 19", segScript({{17, 0.01}, {1, 0.002}, {1, 0.004}}), 0.05, 0.004, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SpeechSegmenter segmenter(SegmenterOptions{.maxNoiseFloor = test.maxNoiseFloor});
        segmenter.push(segStream(test.levels));
        EXPECT_NEAR(segmenter.noise(), test.noise, 1e-7);
        // The time since speech is zero exactly when the last frame was judged speech, which makes
        // that verdict visible from outside.
        EXPECT_EQ(segmenter.msSinceSpeech() == 0, test.lastIsSpeech);
        EXPECT_EQ(segmenter.recentLevels().size(), std::min<std::size_t>(test.levels.size(), 100));
    }
}

// A script through a segmenter: the phrases it gives, then the open phrase, the pre-roll and what it says since
// the last speech.
struct SegScriptCase {
    std::string name;
    SegmenterOptions options;
    std::vector<double> levels;
    std::vector<SegFrames> phrases;
    std::optional<SegFrames> current;
    // Count 0 while a phrase is open, because the pre-roll has gone into the phrase.
    SegFrames preroll;
};

// With the default options a phrase opens with up to 10 earlier frames, closes at the 20th silent
// frame in a row and keeps 7 of those. So 10 quiet, 9 loud and 20 quiet frames give 10 + 9 + 7 =
// 26 frames, and the last 10 of the 39 become the new pre-roll. A phrase with fewer than 9 speech
// frames is dropped.
TEST(SpeechSegmenter, CutsPhrasesFromFrameScripts) {
    const SegmenterOptions defaults;
    // A phrase without pause: 10 quiet frames, then speech whose levels pick where the forced cut falls.
    auto longPhrase = [](std::initializer_list<std::pair<std::size_t, double>> quieter) {
        std::vector<double> levels = segScript({{10, segQuiet}, {190, segSpeech}});
        // The index counts from the start of the stream, quiet frames included. The level 0.2 used
        // here is still speech against the threshold of 0.15, so it steers the forced cut without
        // making a pause.
        for (const auto& [index, level] : quieter) levels[index] = level;
        return levels;
    };
    std::vector<double> unfinished = longPhrase({});
    // 199 frames, one short of the length that forces a cut.
    unfinished.pop_back();
    // A forced cut comes when the phrase reaches 200 frames, pre-roll included. It falls after the
    // quietest of the last 100, and the rest stays open: a dip at frame 150 delivers frames 0 to
    // 150 and leaves 49. Among equals the last frame wins if it is one of them, otherwise the
    // earliest. In the row with maxSeconds 0.18 the limit is 6 frames; frames 0 to 4 are equally
    // quiet, but the first is barred, so the cut falls after frame 1.
    const std::vector<SegScriptCase> cases{
        {"only quiet: pre-roll", defaults, segScript({{25, segQuiet}}), {}, std::nullopt, {15, 10}},
        {"speech after 20 quiet frames opens with the last 10",
         defaults,
         segScript({{20, segQuiet}, {1, segSpeech}}),
         {},
         SegFrames{10, 11},
         {}},
        {"8 speech frames are too little",
         defaults,
         segScript({{10, segQuiet}, {8, segSpeech}, {20, segQuiet}}),
         {},
         std::nullopt,
         {28, 10}},
        {"9 speech frames: pre-roll, speech and 7 silent",
         defaults,
         segScript({{10, segQuiet}, {9, segSpeech}, {20, segQuiet}}),
         {{0, 26}},
         std::nullopt,
         {29, 10}},
        {"19 silent frames keep the phrase open",
         defaults,
         segScript({{10, segQuiet}, {9, segSpeech}, {19, segQuiet}}),
         {},
         SegFrames{0, 38},
         {}},
        {"forced cut at the one quietest frame",
         defaults,
         longPhrase({{150, 0.2}}),
         {{0, 151}},
         SegFrames{151, 49},
         {}},
        {"forced cut at the earliest of equals",
         defaults,
         longPhrase({{120, 0.2}, {160, 0.2}}),
         {{0, 121}},
         SegFrames{121, 79},
         {}},
        {"forced cut at the last frame when it is among the quietest",
         defaults,
         longPhrase({{120, 0.2}, {199, 0.2}}),
         {{0, 200}},
         std::nullopt,
         {}},
        {"forced cut searches only the last 100 frames",
         defaults,
         longPhrase({{99, 0.2}}),
         {{0, 200}},
         std::nullopt,
         {}},
        {"equal levels: cut whole at the 200th frame", defaults, longPhrase({}), {{0, 200}}, std::nullopt, {}},
        {"no cut at the 199th frame", defaults, unfinished, {}, SegFrames{0, 199}, {}},
        {"forced cut never at the first frame",
         SegmenterOptions{.maxSeconds = 0.18},
         segScript({{5, segQuiet}, {1, segSpeech}}),
         {{0, 2}},
         SegFrames{2, 4},
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SpeechSegmenter segmenter(test.options);
        // push must run before the two checks below, which read the state it leaves behind.
        EXPECT_EQ(segFramesOf(segmenter.push(segStream(test.levels))), test.phrases);
        EXPECT_EQ(segFramesOf(segmenter.current()), test.current);
        EXPECT_EQ(segFramesOf(segmenter.preroll()), test.preroll);
    }
}

TEST(SpeechSegmenter, TheFramesAfterAForcedCutAllCountAsSpeech) {
    // The cut falls after frame 195; frames 196 to 199 are louder but below the 0.15 threshold of the capped floor.
    std::vector<double> levels = segScript({{10, segQuiet}, {185, segSpeech}, {1, 0.11}, {4, 0.12}, {19, segQuiet}});
    SpeechSegmenter segmenter;
    EXPECT_EQ(segFramesOf(segmenter.push(segStream(levels))), (std::vector<SegFrames>{{0, 196}}));
    // Still open after 23 frames without speech: the count of silent frames started afresh at the cut.
    EXPECT_EQ(segFramesOf(segmenter.current()), (SegFrames{196, 23}));
    // Counted from frame 194, the last one judged speech, to frame 218. The forced cut does not
    // reset this time, although it restarts the count of silent frames.
    EXPECT_DOUBLE_EQ(segmenter.msSinceSpeech(), 24 * 30);
    // The 20th quiet frame closes it, and 4 frames of speech are too little to deliver.
    EXPECT_TRUE(segmenter.push(segStream({segQuiet})).empty());
    EXPECT_FALSE(segmenter.current());
}

// The length compared with minSamples includes the pre-roll and is inclusive: 17 frames are 8160
// samples, which pass at 8160 and fail at 8161. The limit on speech frames does not apply here,
// since 7 are delivered although a pause would drop them.
TEST(SpeechSegmenter, ClosesTheOpenPhraseWhenLongEnough) {
    struct CloseCase {
        std::size_t speechFrames;  // after 10 quiet ones
        std::size_t minSamples;
        std::optional<SegFrames> phrase;
    };
    const std::vector<CloseCase> cases{
        {6, 8000, std::nullopt},                                                     // 16 frames, 7680 samples
        {7, 8000, SegFrames{0, 17}},                                                 // 8160 samples
        {7, 8160, SegFrames{0, 17}}, {7, 8161, std::nullopt}, {0, 0, std::nullopt},  // only pre-roll
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.speechFrames) + " frames, at least " + std::to_string(test.minSamples));
        SpeechSegmenter segmenter;
        segmenter.push(segStream(segScript({{10, segQuiet}, {test.speechFrames, segSpeech}})));
        // Less than a frame, so it waits in the carry. Closing discards it, and the phrase stays
        // at whole frames.
        segmenter.push(std::vector<float>(100, 0.5f));
        const double noise = segmenter.noise();
        EXPECT_EQ(segFramesOf(segmenter.closeCurrent(test.minSamples)), test.phrase);
        // The open phrase is gone even when it was too short to be returned.
        EXPECT_FALSE(segmenter.current());
        EXPECT_TRUE(segmenter.preroll().empty());
        EXPECT_TRUE(segmenter.carry().empty());
        // Closing leaves the learnt floor and its levels alone, so the next speech is judged as
        // before.
        EXPECT_EQ(segmenter.noise(), noise);
        EXPECT_EQ(segmenter.recentLevels().size(), 10 + test.speechFrames);
        // Without any speech the time is infinite rather than zero.
        if (test.speechFrames > 0) {
            EXPECT_DOUBLE_EQ(segmenter.msSinceSpeech(), 0);
        }
    }
}

TEST(SpeechSegmenter, KeepingNoiseStartsAfreshWithTheLearntFloor) {
    SpeechSegmenter segmenter;
    segmenter.push(segStream(segScript({{30, 0.0001}, {3, segSpeech}})));
    // Together with the open phrase this gives the old segmenter something that the new one must
    // not take over.
    segmenter.push(std::vector<float>(7, 0.5f));
    ASSERT_DOUBLE_EQ(segmenter.noise(), 0.0005);

    // Each value differs from the defaults, so options copied from the old segmenter would show.
    const SegmenterOptions options{.pauseMs = 300, .maxSeconds = 3, .minSpeechMs = 60, .maxNoiseFloor = 0.02};
    SpeechSegmenter fresh = segmenter.keepingNoise(options);
    EXPECT_EQ(fresh.options(), options);
    EXPECT_NE(fresh.options(), segmenter.options());
    EXPECT_EQ(fresh.noise(), segmenter.noise());
    EXPECT_EQ(fresh.recentLevels(), segmenter.recentLevels());
    EXPECT_TRUE(fresh.carry().empty());
    EXPECT_TRUE(fresh.preroll().empty());
    EXPECT_FALSE(fresh.current());
    EXPECT_EQ(fresh.msSinceSpeech(), std::numeric_limits<double>::infinity());
    // The learnt floor judges at once: 0.007 is speech against 0.006, not against a new segmenter's 0.012.
    fresh.push(segStream({0.007}));
    EXPECT_EQ(fresh.msSinceSpeech(), 0);
}

TEST(SpeechSegmenter, GivesTheSamePhrasesWhateverTheBlockSize) {
    // Phrases closed by pauses, one dropped as too short, a forced cut with ties, and an open phrase at the end.
    std::vector<double> levels = segScript({{12, segQuiet},
                                            {15, segSpeech},
                                            {25, segQuiet},
                                            {5, segSpeech},
                                            {30, segQuiet},
                                            {250, segSpeech},
                                            {21, segQuiet},
                                            {40, segSpeech}});
    // Frame 200 is the earliest of three equal dips in the search range, so the forced cut falls
    // there.
    levels[200] = levels[230] = levels[260] = 0.2;
    std::vector<float> stream = segStream(levels);
    // 333 samples do not fill a frame, so the stream ends with a carry to compare as well.
    stream.resize(stream.size() + 333, 0.25f);

    SpeechSegmenter whole;
    const std::vector<SegFrames> expected = segFramesOf(whole.push(stream));
    // Frames 2 to 33, closed by a pause; 77 to 200, by the forced cut; 201 to 343, by the next
    // pause. The run of 5 loud frames is dropped, and the last 40 are still open.
    ASSERT_EQ(expected.size(), 3u);
    // Single samples, blocks that drift against the frame borders, exact frames, and blocks of
    // eight frames and a part.
    for (const std::size_t block : {1u, 479u, 480u, 4096u}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        SpeechSegmenter segmenter;
        std::vector<std::vector<float>> phrases;
        for (std::size_t start = 0; start < stream.size(); start += block) {
            const std::size_t count = std::min(block, stream.size() - start);
            for (auto& phrase : segmenter.push(std::span(stream).subspan(start, count))) {
                phrases.push_back(std::move(phrase));
            }
        }
        EXPECT_EQ(segFramesOf(phrases), expected);
        // Compares the samples themselves, not just the frame numbers.
        EXPECT_EQ(segmenter.current(), whole.current());
        EXPECT_EQ(segmenter.carry(), whole.carry());
        EXPECT_EQ(segmenter.noise(), whole.noise());
    }
}

}  // namespace
}  // namespace tolvex
