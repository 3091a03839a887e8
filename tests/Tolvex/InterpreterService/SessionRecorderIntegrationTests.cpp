// The session recorder's two tracks, written by the real segmented writer and read back through audio_decoder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Concurrency/ManualMainQueue.hpp"
#include "InterpreterService/SessionRecorder.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Storage/RecordingDecoder.hpp"
#include "Tolvex/InterpreterService/RecordedTracks.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

namespace fs = std::filesystem;

// `count` samples of a 440 Hz tone.
std::vector<float> toneOf(std::size_t count, float amplitude, double rate) {
    // sine() takes a length in seconds, so count / rate yields the wanted number of samples: 4,800
    // at 48,000 Hz is 0.1 s.
    return sine(440, rate, static_cast<double>(count) / rate, amplitude);
}

// `to` is excluded, and the range must lie inside `samples` because subspan() does not check it.
// That is why the tests assert a track's size before they measure it.
double rmsOf(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    return rms(std::span(samples).subspan(from, to - from));
}

// Heard sound goes in at 16 kHz and translations at 48 kHz, but the translation track is stored at
// 24 kHz, so one heard sample stands for 1.5 samples there. The sizes and windows in the tests
// follow from this: 40,000 heard samples make a translation track of 60,000.
class SessionRecorderTest : public testing::Test {
protected:
    SessionRecorderTest() { MainQueue::install(main); }
    // The recorder goes first, while the main queue it reports failures on is still installed.
    ~SessionRecorderTest() override {
        recorder.reset();
        MainQueue::install(nullptr);
    }

    // A fatal failure in SetUp() keeps the test body from running, so a missing decoder shows as
    // this message and not as wrong track sizes.
    void SetUp() override { ASSERT_TRUE(RecordingDecoder::Launcher::defaultBinary()) << "audio_decoder is not built"; }

    // The fixed date is the same number of milliseconds that `id` begins with. A short partSeconds
    // makes the writer reach its next part file after few samples.
    void open(double partSeconds = SegmentedAudioWriter::defaultSegmentSeconds) {
        url = store.newRecordingURL(id, Clock::Date(std::chrono::milliseconds(1'700'000'000'000)));
        recorder = std::make_unique<SessionRecorder>(
            id, url, false, [this](const std::exception_ptr& error) { failures.push_back(error); }, partSeconds);
    }

    // Reads the first run only; at(0) throws if the session has no heard track.
    std::vector<float> heard() const { return decodedParts(store.recordingRuns(id).at(0)); }
    // Having no translation track is a normal outcome and gives an empty result.
    std::vector<float> voiced() const {
        const auto runs = store.voiceRecordingRuns(id);
        return runs.empty() ? std::vector<float>{} : decodedParts(runs.at(0));
    }

    TempDir dir;
    InterpreterSessionStore store{dir.path()};
    const std::string id = "1700000000000-abcdef";
    fs::path url;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::unique_ptr<SessionRecorder> recorder;
    std::vector<std::exception_ptr> failures;
};

TEST(SessionRecorderHalving, WeighsEachPairWithItsNeighbours) {
    struct Case {
        std::vector<float> in;
        std::vector<float> out;
    };
    // Each output is a quarter, a half and a quarter of three neighbours, centred on every second
    // sample; at an end the edge sample stands in for the missing neighbour. So 1 to 5 give 1.25,
    // 3 and 4.75, an odd count rounding up to three outputs, while two samples come back
    // unchanged.
    const std::vector<Case> cases = {
        {{}, {}},
        {{1, 2}, {1, 2}},
        {{1, 2, 3, 4, 5}, {0.75f * 1 + 0.25f * 2, 0.25f * 2 + 0.5f * 3 + 0.25f * 4, 0.25f * 4 + 0.5f * 5 + 0.25f * 5}},
        {{4, 8, 4, 8}, {5, 0.25f * 8 + 0.5f * 4 + 0.25f * 8}},
    };
    // Exact comparison works because quarters and halves of these small numbers have exact float
    // values.
    for (const auto& test : cases) EXPECT_EQ(SessionRecorder::halved(test.in), test.out);
}

// The heard track is 16,000 + 8,000 + 16,000 samples. The loudness windows keep clear of the
// borders at 16,000 and 24,000, where coding may smear the sound.
TEST_F(SessionRecorderTest, AGatedStretchIsSilenceAndMovesTheTranslationAlong) {
    open();
    recorder->append(toneOf(16'000, 0.3f, 16'000));
    recorder->voice(toneOf(4'800, 0.3f, 48'000));  // starts the translation track at heard 16,000
    recorder->skip(8'000);
    recorder->append(toneOf(16'000, 0.3f, 16'000));
    recorder->close();
    const auto track = heard();
    ASSERT_EQ(track.size(), 40'000u);
    EXPECT_GT(rmsOf(track, 2'000, 15'000), 0.02);
    EXPECT_LT(rmsOf(track, 17'000, 23'500), 0.005) << "the skipped stretch is silent";
    EXPECT_GT(rmsOf(track, 26'000, 38'000), 0.02);
    EXPECT_EQ(voiced().size(), 60'000u) << "the translation track ends where the heard track ends";
}

// Ten seconds heard put the first translation at 240,000 in the 24 kHz track. Each second of voice
// fills 24,000 samples, so the second one runs from 264,000 to 288,000, and silence follows up to
// 208,000 × 1.5 = 312,000.
TEST_F(SessionRecorderTest, TheTranslationStartsWhereItWasPlayed) {
    open();
    recorder->append(std::vector<float>(160'000, 0.0f));  // ten seconds heard
    recorder->voice(toneOf(48'000, 0.5f, 48'000));        // one second played
    recorder->voice(toneOf(48'000, 0.1f, 48'000));        // the next one straight after, faster than real time
    recorder->append(std::vector<float>(48'000, 0.0f));
    // The file is named only while the track is open; after close() there is none.
    EXPECT_EQ(recorder->voiceFile(), InterpreterSessionStore::voiceRecordingURL(url));
    recorder->close();
    EXPECT_FALSE(recorder->voiceFile());
    const auto track = voiced();
    ASSERT_EQ(track.size(), 312'000u);
    EXPECT_LT(rmsOf(track, 0, 238'000), 0.005) << "ten seconds of silence before the first";
    // A sine's RMS is its amplitude divided by √2: 0.5 gives about 0.35 and 0.1 about 0.07, so the
    // two levels tell which translation is where.
    EXPECT_NEAR(rmsOf(track, 242'000, 262'000), 0.35, 0.05);
    EXPECT_NEAR(rmsOf(track, 266'000, 286'000), 0.07, 0.02) << "the second follows the first";
    EXPECT_LT(rmsOf(track, 290'000, 312'000), 0.005);
}

// Under the usual mask that leaves new folders readable to all, the translation's folder is the owner's only.
TEST_F(SessionRecorderTest, TheTranslationsFolderIsTheOwnersOnly) {
    // The mask belongs to the whole process, so it is put back before the checks, where a failed
    // ASSERT would leave the test early.
    const mode_t mask = ::umask(022);
    open();
    recorder->append(std::vector<float>(16'000, 0.0f));
    recorder->voice(toneOf(4'800, 0.3f, 48'000));
    recorder->close();
    ::umask(mask);
    const auto folder = InterpreterSessionStore::voiceRecordingURL(url).parent_path();
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fileMode(folder), 0700u);
    EXPECT_EQ(fileMode(url.parent_path()), 0700u);
}

// The voice starts at 24,000 and has 48,000 samples waiting. Half a second heard lets 12,000 of
// them out, up to 36,000; the interruption drops the rest, and the last two seconds heard add
// 48,000 of silence, which makes 84,000.
TEST_F(SessionRecorderTest, WhatWasNotWrittenOfAnInterruptedTranslationIsDropped) {
    open();
    recorder->append(std::vector<float>(16'000, 0.0f));
    recorder->voice(toneOf(96'000, 0.5f, 48'000));      // two seconds of translation
    recorder->append(std::vector<float>(8'000, 0.0f));  // half a second of it written
    recorder->interruptVoice();
    recorder->append(std::vector<float>(32'000, 0.0f));
    recorder->close();
    const auto track = voiced();
    ASSERT_EQ(track.size(), 84'000u);
    EXPECT_GT(rmsOf(track, 26'000, 34'000), 0.2);
    EXPECT_LT(rmsOf(track, 40'000, 84'000), 0.005) << "silence after the cut";
}

// Voice is written only as far as the heard track has come. Nothing is heard after voice() here,
// so the 24,000 samples are the silence before the translation and none of its four seconds.
TEST_F(SessionRecorderTest, CloseWritesNoTranslationPastTheHeardTrack) {
    open();
    recorder->append(std::vector<float>(16'000, 0.0f));
    recorder->voice(toneOf(192'000, 0.5f, 48'000));  // four seconds against one heard
    recorder->close();
    EXPECT_EQ(voiced().size(), 24'000u);
}

TEST_F(SessionRecorderTest, NothingIsRecordedOfATranslationWhileTheHeardTrackIsClosed) {
    open();
    recorder->append(std::vector<float>(16'000, 0.0f));
    recorder->close();
    recorder->voice(toneOf(48'000, 0.5f, 48'000));
    EXPECT_FALSE(recorder->voiceFile());
    // The folder is made with the first translation, so a session without one leaves no empty
    // folder behind.
    EXPECT_FALSE(fs::exists(InterpreterSessionStore::voiceRecordingURL(url).parent_path()));
}

// A folder with something in it takes the next part's place, so that not even root can write there.
TEST_F(SessionRecorderTest, AFailedHeardWriteClosesTheTrackAndIsToldOnceOnTheMainQueue) {
    // Parts of 0.5 s hold 8,000 heard samples, so the first append of 12,000 already runs into the
    // blocked second part.
    open(0.5);
    const auto next = InterpreterSessionStore::recordingPart(2, url);
    fs::create_directories(next);
    // An empty folder could be deleted as easily as a file; one with content cannot.
    std::ofstream(next / "inside");

    recorder->voice(toneOf(4'800, 0.3f, 48'000));
    testing::internal::CaptureStdout();
    recorder->append(std::vector<float>(12'000, 0.1f));
    // This append meets a track that is already closed: it must not report again, yet its samples
    // still count for the translation, (12,000 + 12,000) × 1.5 = 36,000.
    recorder->append(std::vector<float>(12'000, 0.1f));
    recorder->close();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[interpreter] recording stopped: "), std::string::npos) << printed;
    EXPECT_TRUE(failures.empty()) << "told on the main queue only";
    // The report was queued before close() and still arrives after it.
    main->drain();
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(voiced().size(), 36'000u) << "the translation is padded to every heard sample";
}

}  // namespace
}  // namespace tolvex::test
