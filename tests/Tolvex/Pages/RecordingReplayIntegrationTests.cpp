/*
 * Plays a stored two-second session through a player with its default parts and judges the result
 * by the tones recorded from the sink's monitor. The main queue moves only while a test runs it,
 * so waiting for the player goes through runUntil(). A test first loads the recordings and starts
 * listening, then presses play or seeks, waits for playing to begin and to end, and lets the
 * monitor catch up before it measures the tones. Expected lengths leave some room, since tones are
 * counted in whole windows of 0.1 s.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Concurrency/ManualMainQueue.hpp"
#include "Pages/RecordingPlayer.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/Pages/HeardTones.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/SinkMonitor.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// The two-tone session (HeardTones) replayed on the tests' own sound server and heard on its sink's monitor.
class RecordingReplay : public testing::Test {
protected:
    RecordingReplay() {
        MainQueue::install(queue_);
        id_ = test::HeardTones::twoToneSession(store_);
    }
    ~RecordingReplay() override {
        // The player is let go while the main queue is still installed.
        player_.reset();
        MainQueue::install(nullptr);
    }

    // Records the default sink's monitor at 16 kHz until the test ends.
    void listen() { ASSERT_TRUE(monitor_.start()); }

    std::vector<float> heard() const { return monitor_.samples(); }
    // Lets the monitor take a further 0.3 s, so the end of what was played is in the recording.
    void hearTheTail() {
        const std::size_t now = monitor_.samples().size();
        ASSERT_TRUE(test::waitFor([&] { return monitor_.samples().size() >= now + 4800; }));
    }

    double secondsOf(double frequency) const { return test::HeardTones::secondsOf(heard(), frequency); }
    std::optional<double> firstHeard(double frequency) const {
        return test::HeardTones::firstHeard(heard(), frequency);
    }

    // Runs the main queue until `done`, at most `limit`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        std::stop_source timeout;
#pragma GCC diagnostic pop
        // The queue may have nothing to run, so a second thread keeps the time limit. When
        // `runUntil` returns earlier, the jthread's destructor asks it to stop and joins it, which
        // takes about one 10 ms sleep. `timeout` is declared before the timer and so outlives it.
        std::jthread timer([&, end = std::chrono::steady_clock::now() + limit](std::stop_token stop) {
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
            timeout.request_stop();
            // Empty work that wakes a waiting queue, so that it notices the stop request.
            queue_->post([] {});
        });
        return queue_->runUntil(done, timeout.get_token());
    }

    // Declared first, so it is constructed before the monitor and the player and destroyed after
    // both.
    test::PulseAudioFixture pulse_;
    test::TempDir folder_;
    std::shared_ptr<ManualMainQueue> queue_ = std::make_shared<ManualMainQueue>();
    InterpreterSessionStore store_{folder_.path() / "sessions"};
    std::string id_;
    test::SinkMonitor monitor_{folder_.path() / "heard.raw"};
    std::shared_ptr<RecordingPlayer> player_ = RecordingPlayer::make();
};

TEST_F(RecordingReplay, PlaysBothPartsInOrderAndEndsAtTheStart) {
    const auto recordings = RecordingPlayer::load(store_, id_, std::nullopt, false);
    ASSERT_EQ(recordings.size(), 1u);
    ASSERT_EQ(recordings[0].parts.size(), 2u);
    EXPECT_NEAR(recordings[0].duration, 2.0, 0.1);

    listen();
    player_->toggle(recordings[0]);
    // Right after the press the part is still decoding and the player is not yet playing. Waiting
    // only for "not playing" would succeed at once, before any sound, so the start is awaited
    // first.
    ASSERT_TRUE(runUntil([&] { return player_->isPlaying(); }));
    ASSERT_TRUE(runUntil([&] { return !player_->isPlaying(); }));
    EXPECT_DOUBLE_EQ(player_->position(), 0);
    EXPECT_EQ(player_->current(), recordings[0].url);
    hearTheTail();

    const auto low = firstHeard(440);
    const auto high = firstHeard(880);
    ASSERT_TRUE(low && high);
    EXPECT_LT(*low, *high);
    // A window that covers the change from one tone to the other, or the edge of the sound, may
    // count for neither, hence the tolerance.
    EXPECT_NEAR(secondsOf(440), 1.0, 0.25);
    EXPECT_NEAR(secondsOf(880), 1.0, 0.25);
}

TEST_F(RecordingReplay, FasterPlaybackIsShorterAtTheSamePitch) {
    const auto recordings = RecordingPlayer::load(store_, id_, std::nullopt, false);
    ASSERT_EQ(recordings.size(), 1u);
    listen();
    player_->setRate(1.5);
    player_->toggle(recordings[0]);
    ASSERT_TRUE(runUntil([&] { return player_->isPlaying(); }));
    ASSERT_TRUE(runUntil([&] { return !player_->isPlaying(); }));
    hearTheTail();
    // One second at 1.5 times the speed lasts about 0.67 s. If the pitch rose with the speed, 440
    // Hz would be heard as 660 and 880 as 1320, and both counts would be zero.
    EXPECT_NEAR(secondsOf(440), 1.0 / 1.5, 0.2);
    EXPECT_NEAR(secondsOf(880), 1.0 / 1.5, 0.2);
}

TEST_F(RecordingReplay, AClickInTheSecondPartPlaysItsTone) {
    const auto recordings = RecordingPlayer::load(store_, id_, std::nullopt, false);
    ASSERT_EQ(recordings.size(), 1u);
    listen();
    // The first part is about 1 s long, so 1.2 falls 0.2 s into the second and leaves 0.8 s of 880
    // Hz.
    player_->seek(recordings[0], 1.2, true);
    ASSERT_TRUE(runUntil([&] { return player_->isPlaying(); }));
    ASSERT_TRUE(runUntil([&] { return !player_->isPlaying(); }));
    hearTheTail();
    // Allows one stray window (0.1 s) but not two.
    EXPECT_LT(secondsOf(440), 0.15);
    EXPECT_NEAR(secondsOf(880), 0.8, 0.25);
}

TEST_F(RecordingReplay, TheTrackSwitchGoesOnInTheVoiceAtTheSamePlace) {
    const auto heard = RecordingPlayer::load(store_, id_, std::nullopt, false);
    const auto voice = RecordingPlayer::load(store_, id_, std::nullopt, true);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(voice.size(), 1u);
    // The two tracks differ in sample rate, so the place is carried over in seconds: 0.5 s is
    // frame 8,000 at 16 kHz but 12,000 at 24 kHz.
    EXPECT_EQ(voice[0].parts[0].rate, 24'000);
    listen();
    player_->toggle(heard[0]);
    ASSERT_TRUE(runUntil([&] { return player_->position() >= 0.5; }));
    // The position may already be past 0.5 when the wait ends, so the real value is kept for the
    // seek and for the length expected below: from 0.5 s, about 1.5 s of the voice would remain.
    const double place = player_->position();
    player_->seek(voice[0], place, player_->isPlaying());
    EXPECT_EQ(player_->current(), voice[0].url);
    ASSERT_TRUE(runUntil([&] { return player_->isPlaying(); }));
    ASSERT_TRUE(runUntil([&] { return !player_->isPlaying(); }));
    hearTheTail();
    const auto low = firstHeard(440);
    const auto switched = firstHeard(660);
    ASSERT_TRUE(low && switched);
    EXPECT_LT(*low, *switched);
    EXPECT_LT(secondsOf(880), 0.15);  // the heard track's second part never played
    EXPECT_NEAR(secondsOf(660), 2.0 - place, 0.3);
}

TEST_F(RecordingReplay, AFileTheRecorderStillWritesIsLeftOut) {
    const auto all = RecordingPlayer::load(store_, id_, std::nullopt, false);
    ASSERT_EQ(all.size(), 1u);
    // The session's two parts lie in separate files, so leaving out one file removes exactly one
    // part.
    const auto last = all[0].parts.back().url;
    const auto without = RecordingPlayer::load(store_, id_, last, false);
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0].parts.size(), 1u);
    EXPECT_NE(without[0].parts[0].url, last);
    // Without its first file the run is still a recording, now named after the file that remains.
    const auto withoutFirst = RecordingPlayer::load(store_, id_, all[0].url, false);
    ASSERT_EQ(withoutFirst.size(), 1u);
    EXPECT_EQ(withoutFirst[0].url, last);
}

}  // namespace
}  // namespace tolvex
