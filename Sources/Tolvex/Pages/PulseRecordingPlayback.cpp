/*
 * Plays one part of a recording through a PulsePlayer, straight from the samples at normal speed
 * or from a stretched copy made by a task. start() opens a stream at the kept place, and close()
 * ends it and writes the place reached back into the state. Pausing holds a running stream, while
 * a jump or a new speed closes it and starts another. Each start and close raises the stream
 * number, by which a late stretch is recognised and dropped.
 */
#include "Pages/PulseRecordingPlayback.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Concurrency/MainQueue.hpp"
#include "Platform/PulsePlayer.hpp"
#include "SpeechOutput/SupertonicText.hpp"

namespace tolvex {

namespace {

constexpr platform::PulseConnection::Duration startLimit{3000};
constexpr double sameSpeed = 0.02;  // closer to 1 than this, the time-stretcher leaves samples as they are

}  // namespace

// Shared with the stretching task, which finds it gone when the part was closed meanwhile.
struct PulseRecordingPlayback::State {
    std::vector<float> samples;
    double rate = 0;
    std::function<void()> ended;
    double speed = 1;
    double place = 0;     // seconds into the part where the stream started, or where it was held
    bool wanted = false;  // playing, or about to once the stretch is ready
    unsigned stream = 0;  // number of the latest stream asked for
    // Also null while a stretch is being made; then `wanted` alone says that the part counts as
    // playing.
    std::unique_ptr<platform::PulsePlayer> player;
};

std::unique_ptr<RecordingPlayback> PulseRecordingPlayback::make(std::vector<float> samples, double rate,
                                                                std::function<void()> ended) {
    // Written as a negated range so that NaN is refused too.
    if (samples.empty() || !(rate >= 1'000 && rate <= 192'000)) throw std::invalid_argument("unplayable part");
    return std::unique_ptr<RecordingPlayback>(new PulseRecordingPlayback(std::move(samples), rate, std::move(ended)));
}

PulseRecordingPlayback::PulseRecordingPlayback(std::vector<float> samples, double rate, std::function<void()> ended)
    : state_(std::make_shared<State>()) {
    state_->samples = std::move(samples);
    state_->rate = rate;
    state_->ended = std::move(ended);
}

PulseRecordingPlayback::~PulseRecordingPlayback() { close(); }

double PulseRecordingPlayback::duration() const { return static_cast<double>(state_->samples.size()) / state_->rate; }

double PulseRecordingPlayback::currentTime() const {
    auto& state = *state_;
    if (!state.player) return state.place;
    // The player counts seconds of stretched sound, and the speed turns them into seconds of the
    // part: from place 10, 4 seconds played at 1.5 give 16.
    return std::min(duration(), state.place + state.player->playedSeconds() * state.speed);
}

void PulseRecordingPlayback::setCurrentTime(double seconds) {
    // Read before close() drops the player that the answer depends on. The new place is set after
    // it, because close() writes the old one there.
    const bool playing = isPlaying();
    close();
    state_->place = std::clamp(seconds, 0.0, duration());
    if (playing) start();
}

bool PulseRecordingPlayback::isPlaying() const {
    return state_->wanted && (!state_->player || state_->player->playing());
}

bool PulseRecordingPlayback::play() {
    auto& state = *state_;
    if (isPlaying()) return true;
    // A paused stream still reports playing() while `wanted` is false, so it is resumed rather
    // than opened again.
    if (state.player && state.player->playing()) {
        state.player->setPaused(false);
        state.wanted = true;
        return true;
    }
    close();
    return start();
}

void PulseRecordingPlayback::pause() {
    auto& state = *state_;
    if (state.player && state.player->playing()) {
        state.player->setPaused(true);
    } else {
        // No stream is running here, though a stretch may be on its way; close() makes its result
        // stale.
        state.place = currentTime();
        close();
    }
    state.wanted = false;
}

void PulseRecordingPlayback::stop() {
    close();
    state_->wanted = false;
}

void PulseRecordingPlayback::setRate(double rate) {
    auto& state = *state_;
    if (rate == state.speed) return;
    const bool playing = isPlaying();
    const double place = currentTime();
    // Must come before the new speed is set: the seconds played so far count at the old one.
    close();
    state.speed = rate;
    state.place = place;
    if (playing) start();
}

// Static and given the State, since the callback after a stretch has no hold on the playback
// object. If the player fails to start, `wanted` is cleared so that isPlaying() turns false.
bool PulseRecordingPlayback::launch(State& state, std::span<const float> samples) {
    auto player = std::make_unique<platform::PulsePlayer>();
    if (player->play(samples, static_cast<std::uint32_t>(state.rate), state.ended, startLimit) != 0) {
        state.wanted = false;
        return false;
    }
    state.player = std::move(player);
    return true;
}

bool PulseRecordingPlayback::start() {
    auto& state = *state_;
    // At 16000 samples a second, place 1.5 gives sample 24000. Rounding is capped at the end,
    // where nothing is left to play and start() returns false.
    const auto first = std::min(state.samples.size(), static_cast<std::size_t>(std::llround(state.place * state.rate)));
    if (first == state.samples.size()) return false;
    state.wanted = true;
    const auto stream = ++state.stream;
    // Runs on the main queue. The weak pointer does not keep a closed part alive, and the number
    // must still be the one taken above.
    const auto begin = [weak = std::weak_ptr<State>(state_), stream](std::vector<float> samples) {
        const auto state = weak.lock();
        if (state && state->stream == stream && state->wanted) launch(*state, samples);
    };
    const std::span<const float> rest(state.samples.begin() + static_cast<std::ptrdiff_t>(first), state.samples.end());
    if (std::abs(state.speed - 1) < sameSpeed) return launch(state, rest);
    std::erase_if(stretchings_, [](const Task<void>& task) { return task.done(); });
    // The task gets its own copy of the samples, as the state may be gone before it ends.
    stretchings_.push_back(Task<void>::spawn([begin, piece = std::vector<float>(rest.begin(), rest.end()),
                                              speed = state.speed, rate = static_cast<int>(state.rate)]() mutable {
        auto stretched = SupertonicText::timeStretch(std::move(piece), speed, rate);
        MainQueue::shared()->post([begin, stretched = std::move(stretched)]() mutable { begin(std::move(stretched)); });
    }));
    // True here means only that the stretch was begun; the stream itself can still fail later in
    // launch().
    return true;
}

// Leaves `wanted` alone, so callers decide whether playing goes on. The place is read while the
// player still exists.
void PulseRecordingPlayback::close() {
    auto& state = *state_;
    ++state.stream;
    if (state.player) {
        state.place = currentTime();
        state.player->close();
        state.player.reset();
    }
}

}  // namespace tolvex
