/*
 * Plays a recording cut into parts as one timeline, with one decoded part open at a time. A toggle
 * or seek picks a part, open decodes it in the background, opened turns the samples into a
 * playback on the main thread, and the callback given to open then starts it. When a part plays
 * out, partEnded opens the next one or finished rewinds to the start. The generation counter ties
 * these asynchronous steps together: stop and a seek to another part raise it, and a result
 * carrying an older value is dropped. At the end, load builds the recordings from the stored
 * files.
 */
#include "Pages/RecordingPlayer.hpp"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "Concurrency/MainQueue.hpp"
#include "Pages/PulseRecordingPlayback.hpp"
#include "Storage/InterpreterSessionStore.hpp"

namespace tolvex {

namespace {

constexpr auto tickInterval = std::chrono::milliseconds(200);
constexpr double endMargin = 0.05;  // a last part this close to its end counts as played out

// Runs `job` with the player in a later turn of the main queue, when the player still exists.
void later(const std::weak_ptr<RecordingPlayer>& weak, std::function<void(RecordingPlayer&)> job) {
    // The lock holds the player for the whole job, so it cannot be destroyed halfway through a
    // callback that drops its last outside owner.
    MainQueue::shared()->post([weak, job = std::move(job)] {
        if (const auto player = weak.lock()) job(*player);
    });
}

}  // namespace

std::shared_ptr<RecordingPlayer> RecordingPlayer::make() { return make(Seams{}); }

std::shared_ptr<RecordingPlayer> RecordingPlayer::make(Seams seams) {
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required
    // because open and the ticker take weak_from_this, which would be empty otherwise.
    return std::shared_ptr<RecordingPlayer>(new RecordingPlayer(std::move(seams)));
}

RecordingPlayer::RecordingPlayer(Seams seams) : seams_(std::move(seams)) {
    if (!seams_.makePlayback) seams_.makePlayback = PulseRecordingPlayback::make;
}

RecordingPlayer::~RecordingPlayer() {
    // Every decoding is asked to stop before the members are destroyed, so all of them can wind
    // down together.
    for (auto& decoding : decodings_) decoding.stop.request_stop();
}

void RecordingPlayer::toggle(const SessionRecording& recording) {
    if (current_ == recording.url) {
        if (!player_) return;  // the first part is still opening, or failed to
        if (player_->isPlaying())
            pause();
        else
            resume();
        return;
    }
    // This must come before the generation is read below, since stop raises it; a value taken
    // earlier would make the new opening look stale at once.
    stop();
    recording_ = recording;
    setCurrent(recording.url);
    const auto generation = generation_;
    open(0, 0, generation, [generation](RecordingPlayer& player, bool ok) {
        // A failure is acted on only while its generation is current. An opening cancelled by a
        // later toggle also reports false, and must not stop the recording that replaced it.
        if (ok)
            player.resume();
        else if (player.generation_ == generation)
            player.stop();
    });
}

void RecordingPlayer::seek(const SessionRecording& recording, double seconds, bool play) {
    if (current_ != recording.url) {
        stop();
        recording_ = recording;
        setCurrent(recording.url);
    }
    if (!recording_) return;
    const auto& durations = recording_->durations;
    // Walks the timeline part by part. With parts of 180, 180 and 60 s, 200 s leaves 20 s in part
    // 1, and exactly 180 s is the start of part 1, not the end of part 0. The last part is never
    // passed, so 420 s is its end.
    double rest = std::clamp(seconds, 0.0, recording_->duration);
    int index = 0;
    while (index + 1 < static_cast<int>(durations.size()) && rest >= durations[index]) rest -= durations[index++];
    // Set before anything is decoded, so the shown position jumps at once.
    setPosition(offset(index) + rest);

    if (index == part_ && player_) {
        // The wanted part is already open, so only its play head moves. The clamp matters because
        // the decoded length may differ from the listed one.
        player_->setCurrentTime(std::clamp(rest, 0.0, player_->duration()));
        if (play && !isPlaying_) resume();
        return;
    }
    // The playing state is not cleared while the new part opens, so another seek in the meantime
    // still sees it and goes on playing afterwards.
    const bool wasPlaying = play || isPlaying_;
    if (player_) player_->stop();
    player_.reset();
    const auto generation = ++generation_;
    opening_.request_stop();
    // A part that cannot be opened stops the player, as a failed first opening does: otherwise play and pause would
    // do nothing until the user moved elsewhere.
    open(index, rest, generation, [wasPlaying, generation](RecordingPlayer& player, bool ok) {
        if (ok) {
            if (wasPlaying) player.resume();
        } else if (player.generation_ == generation) {
            player.stop();
        }
    });
}

void RecordingPlayer::stop() {
    // Makes every pending opening stale, even one whose result is already waiting in the main
    // queue, which the stop request alone could not catch.
    ++generation_;
    opening_.request_stop();
    opening_ = std::stop_source();
    if (player_) player_->stop();
    player_.reset();
    recording_.reset();
    part_ = 0;
    setCurrent(std::nullopt);
    setPlaying(false);
    setPosition(0);
    stopTicking();
}

void RecordingPlayer::setRate(double rate) {
    if (rate == rate_) return;
    rate_ = rate;
    // Reaches only a playback that is open now; one opened later gets the stored rate just before
    // it plays.
    if (player_) player_->setRate(rate);
    notify();
}

void RecordingPlayer::pause() {
    // The playback stays open, so resuming needs no new decoding.
    if (player_) player_->pause();
    setPlaying(false);
    stopTicking();
}

void RecordingPlayer::resume() {
    if (!player_ || !recording_) return;
    player_->setRate(rate_);
    const bool lastPart = part_ + 1 == static_cast<int>(recording_->parts.size());
    const double at = player_->currentTime();
    // At the very end, play again from the start; at position 0 a last part of 50 ms or less would count as ended
    // for ever, so there it just plays.
    if (lastPart && at >= player_->duration() - endMargin && offset(part_) + at > 0) {
        // The generation is not raised, as this stays within the same recording. The old playback
        // is kept until the first part is ready, and opened then replaces it.
        open(0, 0, generation_, [](RecordingPlayer& player, bool ok) {
            if (!ok) return;
            player.setPosition(0);
            player.resume();
        });
        return;
    }
    // A sound server that refuses the stream leaves the player ready, not "playing" a sound nobody hears.
    if (!player_->play()) return;
    setPlaying(true);
    startTicking();
}

void RecordingPlayer::open(int k, double at, std::uint64_t generation,
                           std::function<void(RecordingPlayer&, bool)> then) {
    const std::weak_ptr<RecordingPlayer> weak = weak_from_this();
    if (!recording_ || k < 0 || k >= static_cast<int>(recording_->parts.size())) {
        // Even an immediate failure is reported in a later turn, so `then` never runs before open
        // has returned to its caller.
        later(weak, [then = std::move(then)](RecordingPlayer& player) { then(player, false); });
        return;
    }
    std::stop_source stop;
    // Copies of a stop source share one state, so the decoding can be stopped through opening_ as
    // well as through its entry in decodings_.
    opening_ = stop;
    auto work = [weak, k, at, generation, then = std::move(then), decode = seams_.decode, part = recording_->parts[k],
                 stop = stop.get_token()]() mutable {
        // This runs off the main thread and uses only captured copies; the player itself is
        // touched again only in the job posted below.
        auto decoded = decode(part, stop);
        later(weak, [k, at, generation, then = std::move(then),
                     decoded = std::move(decoded)](RecordingPlayer& player) mutable {
            then(player, player.opened(k, at, generation, std::move(decoded)));
        });
    };
    if (seams_.background) {
        seams_.background(std::move(work));
        return;
    }
    // Finished decodings are dropped only here, when a new one is added, so the list stays short
    // without any cleanup of its own.
    std::erase_if(decodings_, [](const Decoding& decoding) { return decoding.task.done(); });
    decodings_.push_back({stop, Task<void>::spawn(std::move(work))});
}

bool RecordingPlayer::opened(int k, double at, std::uint64_t generation,
                             std::optional<RecordingDecoder::Decoded> decoded) {
    // A cancelled or failed decoding comes without samples, while one that completed too late is
    // caught by its generation.
    if (generation != generation_ || !decoded) return false;
    // Stored only once the playback exists, so a failed attempt leaves the number of the open
    // playback valid.
    const auto number = playbackNumber_ + 1;
    std::unique_ptr<RecordingPlayback> playback;
    try {
        // The end may be reported from any thread, so it only posts. The number tells partEnded
        // which playback it belongs to.
        playback = seams_.makePlayback(std::move(decoded->samples), decoded->rate, [weak = weak_from_this(), number] {
            later(weak, [number](RecordingPlayer& player) { player.partEnded(number); });
        });
    } catch (...) {
        return false;
    }
    playback->setCurrentTime(std::clamp(at, 0.0, playback->duration()));
    if (player_) player_->stop();
    player_ = std::move(playback);
    playbackNumber_ = number;
    part_ = k;
    return true;
}

// Seconds before part k: with parts of 180, 180 and 60 s, part 2 starts at 360. Adding the time
// within the part gives the position on the whole timeline.
double RecordingPlayer::offset(int k) const {
    if (!recording_) return 0;
    const auto& durations = recording_->durations;
    return std::accumulate(durations.begin(), durations.begin() + std::min<std::size_t>(k, durations.size()), 0.0);
}

void RecordingPlayer::partEnded(std::uint64_t playback) {
    // An end that crossed a restart of the same part (a seek, a new speed) is stale: that part plays on.
    if (playback != playbackNumber_ || !player_ || player_->isPlaying() || !recording_ || !isPlaying_) return;
    if (part_ + 1 >= static_cast<int>(recording_->parts.size())) {
        finished();
        return;
    }
    // isPlaying_ and the ticker stay on across the gap between two parts, so listeners see no
    // pause there.
    const auto generation = generation_;
    open(part_ + 1, 0, generation, [generation](RecordingPlayer& player, bool ok) {
        if (ok) {
            // Plays directly instead of through resume, which would take a last part of 50 ms or
            // less for ended, as its offset is above 0, and start the recording over.
            player.player_->setRate(player.rate_);
            player.setPosition(player.offset(player.part_));
            if (!player.player_->play()) player.finished();
        } else if (player.generation_ == generation) {
            player.finished();
        }
    });
}

// The recording stays loaded and current, unlike after stop; only playing and position are reset.
void RecordingPlayer::finished() {
    setPlaying(false);
    setPosition(0);
    stopTicking();
    if (player_) player_->stop();
    player_.reset();
    part_ = 0;
    // The first part open again, so the next press plays at once.
    open(0, 0, generation_, [](RecordingPlayer&, bool) {});
}

void RecordingPlayer::startTicking() {
    // The clock is held as a plain pointer and must outlive the ticker. The loop has no exit of
    // its own; the stop token goes to the sleep.
    ticker_ = Task<void>::spawn([weak = weak_from_this(), clock = seams_.clock](std::stop_token stop) {
        for (;;) {
            clock->sleepFor(tickInterval, stop);
            later(weak, [](RecordingPlayer& player) { player.tick(); });
        }
    });
}

void RecordingPlayer::stopTicking() { ticker_ = {}; }

void RecordingPlayer::tick() {
    // A tick posted before a pause can still arrive after it, and during a seek to another part no
    // playback is open. In both cases the position is left alone.
    if (player_ && isPlaying_) setPosition(offset(part_) + player_->currentTime());
}

void RecordingPlayer::setCurrent(std::optional<std::filesystem::path> url) {
    if (url == current_) return;
    current_ = std::move(url);
    notify();
}

void RecordingPlayer::setPlaying(bool playing) {
    if (playing == isPlaying_) return;
    isPlaying_ = playing;
    notify();
}

void RecordingPlayer::setPosition(double position) {
    if (position == position_) return;
    position_ = position;
    notify();
}

void RecordingPlayer::notify() {
    if (changed) changed();
}

std::vector<SessionRecording> RecordingPlayer::load(const InterpreterSessionStore& store, const std::string& id,
                                                    const std::optional<std::filesystem::path>& except, bool voice,
                                                    const Infos& infos) {
    // Each run is a list of files that becomes at most one recording.
    auto runs = voice ? store.voiceRecordingRuns(id) : store.recordingRuns(id);
    std::vector<std::filesystem::path> files;
    for (auto& run : runs) {
        if (except) std::erase(run, *except);
        files.insert(files.end(), run.begin(), run.end());
    }
    // All files are described in one call, in run order, so a single index can match the answers
    // to the files below.
    const auto described = infos(files);
    std::vector<SessionRecording> recordings;
    std::size_t next = 0;
    for (const auto& run : runs) {
        SessionRecording recording;
        for (const auto& file : run) {
            const auto& info = next < described.size() ? described[next] : std::nullopt;
            // Advances for undescribed files too. With runs {a, b} and {c}, skipping it when b has
            // no info would give c the answer for b.
            ++next;
            if (!info) continue;
            for (auto& part : RecordingDecoder::stretches(file, *info)) recording.parts.push_back(std::move(part));
        }
        if (recording.parts.empty()) continue;
        // The first file that could be described gives both identity and start time, which need
        // not be the first file of the run.
        recording.url = recording.parts.front().url;
        for (const auto& part : recording.parts) recording.durations.push_back(part.seconds());
        recording.start = InterpreterSessionStore::recordingStart(recording.url);
        recording.duration = std::accumulate(recording.durations.begin(), recording.durations.end(), 0.0);
        recordings.push_back(std::move(recording));
    }
    return recordings;
}

std::optional<RecordingDecoder::Decoded> RecordingPlayer::defaultDecode(const RecordingDecoder::Stretch& part,
                                                                        std::stop_token stop) {
    return RecordingDecoder::decode(part.url, part.start, part.frames, {}, std::move(stop));
}

std::vector<std::optional<RecordingDecoder::Info>> RecordingPlayer::defaultInfos(
    const std::vector<std::filesystem::path>& files) {
    return RecordingDecoder::infos(files);
}

}  // namespace tolvex
