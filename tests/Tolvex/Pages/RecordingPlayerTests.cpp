/*
 * Checks how RecordingPlayer opens, seeks, plays and ends recordings, and how
 * RecordingPlayer::load builds them, with no audio decoded or heard. The player gets its decoder,
 * playback, clock and background runner from the fixture, so a press or seek only queues a
 * decoding. settle() then runs that work and what it posts to the main queue, and the test reads
 * the outcome from the player and from the newest Sound. What is checked between a call and
 * settle() is therefore the state while a part is still decoding. The load tests use a real store
 * holding empty files and supply the lengths through a replaced function.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <numeric>
#include <set>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Pages/RecordingPlayer.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/Pages/StandInPlayback.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::Sound;
using test::StandInPlayback;

using namespace std::chrono_literals;
using RecordingDecoder::Stretch;

constexpr double sampleRate = 100;  // small parts: 180 s are 18,000 samples

// Converts seconds to the frames a Stretch counts in, and takes the length before the start, the
// other way round from the Stretch itself. part("a.m4a", 95.5, 180) starts at frame 18,000 and
// holds 9,550 frames.
Stretch part(const char* file, double seconds, double start = 0) {
    return {file, static_cast<std::int64_t>(start * sampleRate), static_cast<std::int64_t>(seconds * sampleRate),
            sampleRate};
}

SessionRecording recording(std::vector<Stretch> parts) {
    SessionRecording made;
    made.url = parts.front().url;
    for (const auto& piece : parts) {
        made.durations.push_back(piece.seconds());
        made.duration += piece.seconds();
    }
    // Moved last, since the url and the loop above still read from `parts`.
    made.parts = std::move(parts);
    return made;
}

// Two parts of one file (180 s and 95.5 s), and a one-part recording.
const SessionRecording twoParts = recording({part("a.m4a", 180), part("a.m4a", 95.5, 180)});
const SessionRecording other = recording({part("b.m4a", 30)});

// A player whose surroundings are all held by the test. The lambdas given to the player capture
// `this` and use the lists and flags below, so `player` is declared after them: it is made once
// they exist and let go before they are destroyed.
class RecordingPlayerTest : public testing::Test {
public:  // the case tables act through the fixture
    RecordingPlayerTest() { MainQueue::install(queue_); }
    ~RecordingPlayerTest() override {
        // The fixture lets go of the player while the main queue is still installed, and only then
        // takes the queue away, so that the next test installs its own.
        player.reset();
        MainQueue::install(nullptr);
    }

    // Runs every pending decoding and what it posts, until nothing is left.
    void settle() {
        do {
            // The list is emptied before its work runs, because work may add new decodings to
            // `background_`, which would upset a loop over that same list. The outer loop picks
            // those up: when a part ends, for example, the drained queue asks for the next part.
            auto works = std::move(background_);
            background_.clear();
            for (auto& work : works) work();
            queue_->drain();
        } while (!background_.empty());
    }

    // Runs what the main queue holds, leaving decodings pending.
    void turn() { queue_->drain(); }

    // The newest playback, so the same call means another Sound once a further part has opened. At
    // least one must have been made.
    Sound& sound() { return *sounds.back(); }

    std::shared_ptr<ManualMainQueue> queue_ = std::make_shared<ManualMainQueue>();
    ManualClock clock;
    std::vector<std::function<void()>> background_;
    std::vector<Stretch> decoded;       // every stretch asked of the decoder, in order
    // Counted in frames, not seconds: the second part of `twoParts` is 18,000.
    std::set<std::int64_t> unreadable;  // starts of stretches the decoder fails on
    bool playbackFails = false;
    bool soundsRefuse = false;                   // every playback made refuses to play
    std::vector<std::shared_ptr<Sound>> sounds;  // every playback made, in order

    std::shared_ptr<RecordingPlayer> player = RecordingPlayer::make({
        .decode = [this](const Stretch& stretch, std::stop_token) -> std::optional<RecordingDecoder::Decoded> {
            // Noted before the failure check, so `decoded` also counts the stretches that could
            // not be read.
            decoded.push_back(stretch);
            if (unreadable.contains(stretch.start)) return std::nullopt;
            // Silence of exactly the length asked for, which makes the playback's duration below
            // come out as the part's own: 18,000 samples at 100 Hz are 180 s.
            return RecordingDecoder::Decoded{std::vector<float>(stretch.frames), stretch.rate};
        },
        .makePlayback = [this](std::vector<float> samples, double rate,
                               std::function<void()> ended) -> std::unique_ptr<RecordingPlayback> {
            // The other way an opening can fail: the samples are there, but no playback comes of
            // them.
            if (playbackFails) throw std::runtime_error("no sound");
            auto made = std::make_shared<Sound>();
            made->duration = static_cast<double>(samples.size()) / rate;
            made->ended = std::move(ended);
            made->refuses = soundsRefuse;
            // The test shares the Sound with the playback, so it can still be looked at after the
            // player has dropped that playback.
            sounds.push_back(made);
            return std::make_unique<StandInPlayback>(made);
        },
        .clock = &clock,
        .background = [this](std::function<void()> work) { background_.push_back(std::move(work)); },
    });
};

// A time is turned into a part and a place within it, and the position is right even before that
// part is decoded.
TEST_F(RecordingPlayerTest, SeeksMapTimesToPartsAndPlaces) {
    struct Case {
        double to;
        std::int64_t partStart;  // seconds at which the opened part starts in the file
        double into;
        double position;
    };
    // The boundary at 180 belongs to the second part, while 179.99 is still in the first. Times
    // outside the recording are held to its ends: 400 becomes 275.5, which is 95.5 s into the
    // second part, and -3 becomes 0.
    const Case cases[] = {
        {180, 180, 0, 180}, {179.99, 0, 179.99, 179.99}, {400, 180, 95.5, 275.5}, {-3, 0, 0, 0}, {200, 180, 20, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Makes each case open its part anew instead of moving within one left open by the case
        // before.
        player->stop();
        player->seek(twoParts, c.to, false);
        EXPECT_DOUBLE_EQ(player->position(), c.position);  // at once, before decoding
        settle();
        EXPECT_EQ(decoded.back().start, static_cast<std::int64_t>(c.partStart * sampleRate));
        EXPECT_NEAR(sound().time, c.into, 1e-9);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_DOUBLE_EQ(player->position(), c.position);
    }
}

// The `play` argument can start a paused player but does not pause a playing one: false means
// "leave it as it is".
TEST_F(RecordingPlayerTest, SeeksWithinTheOpenPartKeepOrStartPlaying) {
    struct Case {
        const char* name;
        bool playingBefore;
        bool play;
        bool playingAfter;
    };
    const Case cases[] = {
        {"playing, no play", true, false, true},
        {"paused, no play", false, false, false},
        {"paused, play", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->stop();
        player->toggle(twoParts);
        settle();
        // A second press pauses, which leaves the part open but silent.
        if (!c.playingBefore) player->toggle(twoParts);
        // Counted after the setup, because every case opens the first part once more.
        const auto opened = sounds.size();
        player->seek(twoParts, 42, c.play);
        settle();
        EXPECT_EQ(sounds.size(), opened);  // the same part, not decoded again
        EXPECT_DOUBLE_EQ(sound().time, 42);
        EXPECT_EQ(sound().playing, c.playingAfter);
        EXPECT_EQ(player->isPlaying(), c.playingAfter);
    }
}

TEST_F(RecordingPlayerTest, TogglePlaysPausesAndWaitsForTheFirstPart) {
    player->toggle(twoParts);
    EXPECT_EQ(player->current(), twoParts.url);
    player->toggle(twoParts);  // still decoding: nothing
    EXPECT_TRUE(sounds.empty());
    settle();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(sound().playing);

    player->toggle(twoParts);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(sound().playing);
    player->toggle(twoParts);
    EXPECT_TRUE(player->isPlaying());

    // Another recording stops the first at once and plays from its own start.
    player->toggle(other);
    // The new recording has not been decoded yet, so sound() is still the first recording's.
    EXPECT_TRUE(sound().stopped);
    EXPECT_EQ(player->current(), other.url);
    settle();
    EXPECT_EQ(decoded.back().url, other.url);
    EXPECT_TRUE(sound().playing);
    EXPECT_DOUBLE_EQ(sound().time, 0);
}

TEST_F(RecordingPlayerTest, LateDecodingsDropOut) {
    // A stop while the first part decodes leaves the player idle.
    player->toggle(twoParts);
    player->stop();
    settle();
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(player->current());
    EXPECT_FALSE(player->isPlaying());

    // A waveform click while the first part of a new recording decodes opens the clicked place, not playing.
    player->toggle(twoParts);
    // Two decodings are now asked for, yet only one sound may come of them. The press's wish to
    // play is dropped along with its decoding. 200 s lies 20 s into the second part.
    player->seek(twoParts, 200, false);
    settle();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(decoded.back().start, 180 * sampleRate);
    EXPECT_DOUBLE_EQ(sound().time, 20);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->position(), 200);
}

TEST_F(RecordingPlayerTest, PlaysAcrossPartsAtTheSameSpeedAndEndsAtTheStart) {
    player->toggle(twoParts);
    settle();
    player->setRate(1.5);
    EXPECT_DOUBLE_EQ(sound().rate, 1.5);  // at once

    sound().time = 100;
    // The position follows the sound only as the clock moves on, so the test waits for the player
    // to be asleep on the clock before it advances the time.
    clock.waitForSleepers(1);
    clock.advance(200ms);
    queue_->runUntil([&] { return player->position() == 100; });

    sound().playOut();
    // turn() leaves the second part's decoding pending, which holds the player in the gap between
    // the two parts.
    turn();  // the end comes in a later turn; the finished part stays until the next one is open
    EXPECT_TRUE(player->isPlaying());
    settle();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(sound().playing);
    EXPECT_DOUBLE_EQ(sound().rate, 1.5);
    // The second part has just begun, so the position is the whole length of the first.
    EXPECT_DOUBLE_EQ(player->position(), 180);

    // No part follows this one, so its end is the end of the recording.
    sound().playOut();
    settle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->position(), 0);
    EXPECT_EQ(player->current(), twoParts.url);
    ASSERT_EQ(sounds.size(), 3u);  // the first part open again, ready
    EXPECT_EQ(decoded.back().start, 0);

    player->toggle(twoParts);  // at once: no decoding needed
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(sound().playing);
    EXPECT_DOUBLE_EQ(sound().rate, 1.5);

    player->stop();
    EXPECT_DOUBLE_EQ(player->rate(), 1.5);  // kept across stop and recordings
    player->toggle(other);
    settle();
    EXPECT_DOUBLE_EQ(sound().rate, 1.5);
}

TEST_F(RecordingPlayerTest, APlaybackThatRefusesToPlayIsNotPlaying) {
    // As the first part's play, and at a part boundary.
    soundsRefuse = true;
    player->toggle(twoParts);
    settle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->current(), twoParts.url);  // ready: the next press tries again
    // Frees only the Sound already made. `soundsRefuse` stays true, so the playback made for the
    // second part will refuse as well.
    sound().refuses = false;
    player->toggle(twoParts);
    EXPECT_TRUE(player->isPlaying());

    sound().playOut();
    settle();
    ASSERT_EQ(sounds.size(), 3u);  // the second part refused: back at the start, the first part ready
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->position(), 0);
    EXPECT_EQ(decoded.back().start, 0);
}

TEST_F(RecordingPlayerTest, AtTheVeryEndThePlayButtonStartsOver) {
    // Lands 95.5 s into the second part, where nothing is left to play, so the press has to go
    // back and open the first part.
    player->seek(twoParts, twoParts.duration, false);
    settle();
    player->toggle(twoParts);
    EXPECT_FALSE(player->isPlaying());  // reopening the start
    settle();
    EXPECT_EQ(decoded.back().start, 0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->position(), 0);
    EXPECT_DOUBLE_EQ(sound().time, 0);
}

// At 100 Hz this recording has 4 frames, its start and end just 0.04 s apart. A player that took
// the one for the other would reopen the part again and again, or at each press; the number of
// decodings shows that it does not.
TEST_F(RecordingPlayerTest, ATinyRecordingPlaysOnceAndEnds) {
    const auto tiny = recording({part("t.m4a", 0.04)});
    player->toggle(tiny);
    settle();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(decoded.size(), 1u);
    sound().playOut();
    settle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(decoded.size(), 2u);  // reopened once after the end, then nothing more
    settle();
    EXPECT_EQ(decoded.size(), 2u);
    player->toggle(tiny);  // plays again, once
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(decoded.size(), 2u);
}

// A failure while opening the first part or the target of a seek unloads the recording. A failure
// at a part boundary counts as the end instead: the player goes back to the first part, which can
// still be read, and the recording stays current.
TEST_F(RecordingPlayerTest, FailedOpeningsStopOrEnd) {
    struct Case {
        const char* name;
        std::function<void(RecordingPlayerTest&)> act;
        bool loaded;  // the recording stays current
    };
    const Case cases[] = {
        {"the first part",
         [](RecordingPlayerTest& t) {
             t.unreadable = {0};
             t.player->toggle(twoParts);
         },
         false},
        {"a seek into another part",
         [](RecordingPlayerTest& t) {
             t.player->toggle(twoParts);
             t.settle();
             t.unreadable = {180 * static_cast<std::int64_t>(sampleRate)};
             t.player->seek(twoParts, 200, false);
         },
         false},
        {"the next part at a boundary",
         [](RecordingPlayerTest& t) {
             t.player->toggle(twoParts);
             t.settle();
             // Set only once the first part is open, so that just the part after it fails.
             t.unreadable = {180 * static_cast<std::int64_t>(sampleRate)};
             t.sound().playOut();
         },
         true},
        {"no playback from the samples",
         [](RecordingPlayerTest& t) {
             t.playbackFails = true;
             t.player->toggle(twoParts);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one player and one set of flags, so each starts from an idle player with
        // nothing failing.
        player->stop();
        unreadable.clear();
        playbackFails = false;
        c.act(*this);
        settle();
        EXPECT_FALSE(player->isPlaying());
        EXPECT_DOUBLE_EQ(player->position(), 0);
        EXPECT_EQ(player->current().has_value(), c.loaded);
    }
}

TEST_F(RecordingPlayerTest, TellsOnlyRealChanges) {
    int changes = 0;
    player->changed = [&] { ++changes; };
    // A new player already has the rate 1 and nothing loaded, so neither this call nor the stop
    // changes anything.
    player->setRate(1);
    player->stop();
    EXPECT_EQ(changes, 0);
    player->setRate(2);
    EXPECT_EQ(changes, 1);
}

// A store whose session has two heard recordings (the first in two files) and one spoken translation; the files
// are empty, their lengths come from a stand-in of the helper.
class RecordingLoadTest : public testing::Test {
protected:
    RecordingLoadTest() {
        const auto session = store.create("en", "de");
        id = session.id;
        store.save(session);
        first = store.newRecordingURL(id, Clock::Date(std::chrono::milliseconds(1'766'000'000'000)));
        firstMore = InterpreterSessionStore::recordingPart(2, first);  // the writer numbers its second file 2
        // Dated 100 s after the first, which makes it a run of its own rather than a further file
        // of the first run.
        second = store.newRecordingURL(id, Clock::Date(std::chrono::milliseconds(1'766'000'100'000)));
        voice = InterpreterSessionStore::voiceRecordingURL(first);
        // The files only have to exist to be found; nothing reads their content.
        for (const auto& file : {first, firstMore, second, voice}) test::writeFile(file, "");
    }

    // Lengths in seconds by file; a file left out cannot be described.
    RecordingPlayer::Infos infos(std::map<std::filesystem::path, double> seconds) {
        return [this, seconds](const std::vector<std::filesystem::path>& files) {
            asked.push_back(files);
            std::vector<std::optional<RecordingDecoder::Info>> answer;
            for (const auto& file : files) {
                const auto found = seconds.find(file);
                // Lengths are given as frames at 16 kHz, so 200 s become 3,200,000 frames.
                answer.push_back(found == seconds.end()
                                     ? std::nullopt
                                     : std::optional(RecordingDecoder::Info{
                                           static_cast<std::int64_t>(found->second * 16'000), 16'000}));
            }
            return answer;
        };
    }

    test::TempDir folder;
    InterpreterSessionStore store{folder.path()};
    std::string id;
    std::filesystem::path first, firstMore, second, voice;
    std::vector<std::vector<std::filesystem::path>> asked;
};

TEST_F(RecordingLoadTest, BuildsOneRecordingPerRun) {
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> except;
        std::map<std::filesystem::path, double> seconds;
        std::vector<std::vector<double>> durations;  // per recording, per part
    };
    const std::map<std::filesystem::path, double> all = {{first, 200}, {firstMore, 10}, {second, 5}};
    // A file longer than 180 s is cut into parts of at most that length, so 200 s give 180 and 20,
    // and the run's second file follows as a third part. A file that is excluded or unreadable
    // drops out alone; its run disappears only when no file of it is left.
    const Case cases[] = {
        {"everything", std::nullopt, all, {{180, 20, 10}, {5}}},
        {"without the file being written", second, all, {{180, 20, 10}}},
        {"without the first run's second file", firstMore, all, {{180, 20}, {5}}},
        {"an unreadable first file", std::nullopt, {{firstMore, 10}, {second, 5}}, {{10}, {5}}},
        {"an unreadable run", std::nullopt, {{first, 200}, {firstMore, 10}}, {{180, 20, 10}}},
        {"no helper", std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        const auto recordings = RecordingPlayer::load(store, id, c.except, false, infos(c.seconds));
        ASSERT_EQ(asked.size(), 1u);  // one run of the helper for every file
        ASSERT_EQ(recordings.size(), c.durations.size());
        for (std::size_t i = 0; i < recordings.size(); ++i) {
            EXPECT_EQ(recordings[i].durations, c.durations[i]);
            // With the first file unreadable, the recording is named after the second file, the
            // first one that still plays.
            EXPECT_EQ(recordings[i].url, recordings[i].parts.front().url);
            EXPECT_DOUBLE_EQ(recordings[i].duration,
                             std::accumulate(c.durations[i].begin(), c.durations[i].end(), 0.0));
            EXPECT_EQ(recordings[i].start, InterpreterSessionStore::recordingStart(recordings[i].url));
        }
    }
    const auto full = RecordingPlayer::load(store, id, std::nullopt, false, infos(all));
    EXPECT_EQ(full[0].url, first);
    EXPECT_EQ(full[0].start, Clock::Date(std::chrono::milliseconds(1'766'000'000'000)));
    // A part's start is counted in frames within its own file: the second part begins 2,880,000
    // frames into the first file.
    EXPECT_EQ(full[0].parts[1].start, 180 * 16'000);
    EXPECT_EQ(full[0].parts[2].url, firstMore);
}

TEST_F(RecordingLoadTest, TheVoiceTrackHasItsOwnRecordings) {
    // The heard file gets a length here too, so it would show up if the voice track took in heard
    // files.
    const auto recordings = RecordingPlayer::load(store, id, std::nullopt, true, infos({{voice, 3}, {first, 200}}));
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].url, voice);
    EXPECT_EQ(recordings[0].durations, std::vector<double>{3});
}

}  // namespace
}  // namespace tolvex
