// Known audio through the segmented writer and back through the audio_decoder helper.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "Platform/ProcessInfo.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Storage/RecordingDecoder.hpp"
#include "Storage/SegmentedAudioWriter.hpp"
#include "support/ChildProcess.hpp"
#include "support/Sweep.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using RecordingDecoder::Info;
using test::sweep;

// The ratio of signal to error power in decibels.
double snrDecibels(const std::vector<float>& original, const std::vector<float>& decoded) {
    // Summed in double, since millions of small squares would lose precision in float. `decoded`
    // must be at least as long as `original`, whose length sets the loop. The 15 dB asked for
    // below means an error power of about 1/32 of the signal's; a perfect copy divides by zero and
    // gives infinity, which passes.
    double signal = 0, error = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        signal += double(original[i]) * original[i];
        error += (double(decoded[i]) - original[i]) * (double(decoded[i]) - original[i]);
    }
    return 10 * std::log10(signal / error);
}

// Where `original` begins in `decoded`: the shift, up to two AAC frames, that matches its first second best.
std::size_t recordingStart(const std::vector<float>& original, const std::vector<float>& decoded) {
    // One second at 16,000 Hz and two frames of 1,024 samples. `original` must hold at least the
    // window; if `decoded` is shorter than that, the loop does not run and the answer is 0.
    constexpr std::size_t window = 16'000, mostShift = 2'048;
    std::size_t best = 0;
    double bestError = INFINITY;
    for (std::size_t shift = 0; shift <= mostShift && shift + window <= decoded.size(); ++shift) {
        double error = 0;
        for (std::size_t i = 0; i < window; ++i) error += std::pow(double(decoded[shift + i]) - original[i], 2);
        // The strict comparison keeps the smallest shift when two match equally well.
        if (error < bestError) bestError = error, best = shift;
    }
    return best;
}

class RecordingRoundTripTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so a missing helper shows up
    // as this one message.
    void SetUp() override { ASSERT_TRUE(RecordingDecoder::Launcher::defaultBinary()) << "audio_decoder is not built"; }

    test::TempDir dir;
};

TEST_F(RecordingRoundTripTest, ASweepComesBackWithExactLengthsAndWithinAacTolerance) {
    struct Voice {
        double rate;
        int bitRate;
    };
    // Ten seconds in segments of four give parts of 4, 4 and 2 seconds; at 16,000 Hz that is
    // 64,000, 64,000 and 32,000 frames.
    for (const auto [rate, bitRate] : {Voice{16'000, 32'000}, Voice{24'000, 48'000}}) {
        const fs::path first = dir / (std::to_string(int(rate)) + "000.m4a");
        const std::vector<float> original = sweep(static_cast<std::size_t>(10 * rate), rate);
        {
            // The inner scope ends the writer before anything is read, as the last part is
            // complete only once the writer is gone.
            SegmentedAudioWriter writer(first, rate, bitRate, 4.0);
            // Blocks of an odd size, as a recorder hands them over.
            for (std::size_t at = 0; at < original.size(); at += 1'234) {
                // Blocks do not line up with the parts: at 16,000 Hz the 52nd runs from 62,934 to
                // 64,168 and must be split at 64,000. The last block is cut to the 814 samples
                // left.
                writer.write(std::span(original).subspan(at, std::min<std::size_t>(1'234, original.size() - at)));
            }
        }
        const std::vector<fs::path> parts{first, InterpreterSessionStore::recordingPart(2, first),
                                          InterpreterSessionStore::recordingPart(3, first)};
        const auto infos = RecordingDecoder::infos(parts);
        const auto segment = static_cast<std::int64_t>(4 * rate);
        // Must be fatal, because the loop below dereferences every entry.
        ASSERT_EQ(infos, (std::vector<std::optional<Info>>{Info{segment, rate}, Info{segment, rate},
                                                           Info{segment / 2, rate}}));

        std::vector<float> decoded;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            for (const auto& stretch : RecordingDecoder::stretches(parts[i], *infos[i])) {
                const auto piece = RecordingDecoder::decode(stretch.url, stretch.start, stretch.frames);
                ASSERT_TRUE(piece);
                EXPECT_EQ(piece->rate, rate);
                // A short piece would move everything after it, so the length is checked before
                // the samples are joined.
                ASSERT_EQ(piece->samples.size(), static_cast<std::size_t>(stretch.frames));
                decoded.insert(decoded.end(), piece->samples.begin(), piece->samples.end());
            }
        }
        ASSERT_EQ(decoded.size(), original.size());
        // Aligned to the sample: a shift by the encoder's priming would leave no correlation at all.
        EXPECT_GT(snrDecibels(original, decoded), 15.0) << rate;
        // Part by part as well: every part starts where the one before it ended.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto from = static_cast<std::ptrdiff_t>(i) * segment;
            // The end is capped for the last part: 128,000 + 64,000 would pass the 160,000 samples
            // there are.
            const std::vector<float> part(original.begin() + from,
                                          original.begin() + std::min<std::ptrdiff_t>(from + segment, original.size()));
            const std::vector<float> back(decoded.begin() + from, decoded.begin() + from + part.size());
            EXPECT_GT(snrDecibels(part, back), 15.0) << rate << " part " << i + 1;
        }
    }
}

TEST_F(RecordingRoundTripTest, FullPartsHoldExactlyTheSegmentAndTheNextPartTheRest) {
    const fs::path first = dir / "1000.m4a";
    {
        SegmentedAudioWriter writer(first, 16'000, 32'000);
        // One sample more than three minutes at 16,000 Hz, the writer's segment when none is
        // given. All of it comes in a single block, so the split happens inside one write.
        writer.write(sweep(2'880'001, 16'000));
        // Names the part now open, so it has already moved on to the second.
        EXPECT_EQ(writer.url(), dir / "1000-2.m4a");
    }
    EXPECT_EQ(RecordingDecoder::infos({first, dir / "1000-2.m4a"}),
              (std::vector<std::optional<Info>>{Info{2'880'000, 16'000}, Info{1, 16'000}}));
    const auto whole = RecordingDecoder::decode(first, 0, std::nullopt);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->samples.size(), 2'880'000u);
    // Without a length the decoder reads to the end of the file: 2,880,000 - 2,879,000 leaves
    // 1,000 samples.
    const auto tail = RecordingDecoder::decode(first, 2'879'000, std::nullopt);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->samples.size(), 1'000u);
}

TEST_F(RecordingRoundTripTest, APartBeingWrittenSurvivesAKilledRecorderUpToItsLastSeconds) {
    // Of 20 seconds at least 17 must survive, which is 272,000 of 320,000 samples.
    constexpr double rate = 16'000, seconds = 20, mayLose = 3;
    const fs::path first = dir / "3000.m4a", ready = dir / "ready";
    {
        test::ChildProcess recorder(platform::ProcessInfo::executableFolder().value() / "tolvex_test_recorder",
                                    {first.string(), std::to_string(seconds), "--hold", ready.string()});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Ends when the ready file appears, the recorder exits or a minute has passed; the check
        // after the loop accepts only the first.
        while (!fs::exists(ready) && recorder.running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(fs::exists(ready)) << "the recorder did not get its samples written";
    }  // killed with its part open, as a crash of the app would leave it

    const auto info = RecordingDecoder::infos({first}).at(0);
    ASSERT_TRUE(info) << "the part left behind cannot be read";
    const auto left = RecordingDecoder::decode(first, 0, info->frames);
    ASSERT_TRUE(left);
    // Fragments cannot tell a reader to skip the encoder's priming, so the recording starts a little way in.
    const std::vector<float> original = sweep(static_cast<std::size_t>(seconds * rate), rate);
    // The shift has to be found before anything is compared, since even a small offset would ruin
    // the signal-to-error ratio.
    const std::size_t shift = recordingStart(original, left->samples);
    const std::size_t kept = left->samples.size() - shift;
    // Counted after the shift, so the samples in front of the recording do not make up for lost
    // ones.
    EXPECT_GE(kept, static_cast<std::size_t>((seconds - mayLose) * rate));
    EXPECT_LE(kept, original.size());
    const std::vector<float> recorded(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(kept));
    const std::vector<float> back(left->samples.begin() + static_cast<std::ptrdiff_t>(shift), left->samples.end());
    EXPECT_GT(snrDecibels(recorded, back), 15.0) << "what is left is the recording's beginning";
}

TEST_F(RecordingRoundTripTest, AnEmptyPartHasNoInfoAndTheOthersKeepTheirs) {
    const fs::path first = dir / "2000.m4a";
    {
        // Half a second at 16,000 Hz is 8,000 frames, just what is written next.
        SegmentedAudioWriter writer(first, 16'000, 32'000, 0.5);
        writer.write(sweep(8'000, 16'000));  // exactly one part: part 2 opens empty
    }
    // The unreadable files keep their places as nullopt and do not spoil the answer for the first,
    // though all three are asked for in one call.
    EXPECT_EQ(RecordingDecoder::infos({first, dir / "2000-2.m4a", dir / "missing.m4a"}),
              (std::vector<std::optional<Info>>{Info{8'000, 16'000}, std::nullopt, std::nullopt}));
    // No samples means nullopt here too, not an empty list.
    EXPECT_EQ(RecordingDecoder::decode(dir / "2000-2.m4a", 0, 100), std::nullopt);
}

}  // namespace
}  // namespace tolvex
