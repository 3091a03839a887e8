/*
 * Plays one block of mono float samples over its own PulseConnection and tells the caller when it
 * has ended. play() copies the samples and connects a stream; onWrite() then feeds the server from
 * the copy on the mainloop thread, and its last write requests a drain that leads to onDrained().
 * The atomic playing_ decides who reports the end: the callback that turns it from true to false
 * calls ended_, and release() clears it first so that a closed playback reports nothing.
 */
#include "Platform/PulsePlayer.hpp"

#include <algorithm>

namespace tolvex::platform {

// The stream goes first, while its context is still alive; stopping the mainloop thread then
// ensures that no callback meets members being destroyed.
PulsePlayer::~PulsePlayer() {
    close();
    connection_.close();
}

int PulsePlayer::play(std::span<const float> samples, std::uint32_t rate, std::function<void()> ended,
                      PulseConnection::Duration limit) {
    if (samples.empty()) return PA_ERR_INVALID;  // nothing would ever end
    // connect() takes the lock itself, so it has to come before the Lock below.
    if (const int code = connection_.connect(limit); code != 0) return code;
    PulseConnection::Lock lock(connection_);
    // Playback goes on after play() returns, when the caller's span may no longer be valid.
    samples_.assign(samples.begin(), samples.end());
    ended_ = std::move(ended);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
    stream_ = pa_stream_new(connection_.context(), "Tolvex voice", &spec, nullptr);
    if (!stream_) return connection_.error();
    pa_stream_set_state_callback(stream_, onStateChange, this);
    pa_stream_set_write_callback(stream_, onWrite, this);
    // Timing updates let playedSeconds() follow the sink between the server's reports.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream_, nullptr, nullptr, flags, nullptr, nullptr) < 0) {
        const int code = connection_.error();
        release();
        return code;
    }
    const int code = connection_.settleStream(stream_, limit);
    if (code == 0) {
        // Set only once the stream is ready: one that fails while connecting is reported by the
        // returned code and does not call `ended_`.
        playing_ = true;
        return 0;
    }
    release();
    return code;
}

void PulsePlayer::setPaused(bool paused) {
    PulseConnection::Lock lock(connection_);
    if (!stream_) return;
    // The request is sent without waiting for its result, so only the reference to it is given
    // back.
    if (pa_operation* cork = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) pa_operation_unref(cork);
}

double PulsePlayer::playedSeconds() {
    PulseConnection::Lock lock(connection_);
    pa_usec_t time = 0;
    // Also 0 while the library has no timing data yet.
    if (!stream_ || pa_stream_get_time(stream_, &time) < 0) return 0;
    return static_cast<double>(time) / 1e6;
}

void PulsePlayer::close() {
    PulseConnection::Lock lock(connection_);
    release();
}

// Needs the mainloop lock. The callbacks are removed before the disconnect, since that changes the
// stream's state and would call onStateChange(). A second call finds no stream and does nothing
// more.
void PulsePlayer::release() {
    playing_ = false;
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

// The server asks for more as it plays; once it has everything, a drain tells when the last sample was heard.
void PulsePlayer::onWrite(pa_stream* stream, std::size_t bytes, void* self) {
    auto& player = *static_cast<PulsePlayer*>(self);
    const std::size_t left = player.samples_.size() - player.written_;
    if (left == 0) return;
    // Rounds down to whole samples: a request for 4098 bytes with 5000 samples left writes 1024
    // samples, or 4096 bytes.
    const std::size_t count = std::min(left, bytes / sizeof(float));
    // Without a free callback the library copies the data during the call.
    pa_stream_write(stream, player.samples_.data() + player.written_, count * sizeof(float), nullptr, 0,
                    PA_SEEK_RELATIVE);
    player.written_ += count;
    if (player.written_ == player.samples_.size()) {
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_operation* drain = pa_stream_drain(stream, onDrained, self)) pa_operation_unref(drain);
    }
}

void PulsePlayer::onDrained(pa_stream*, int, void* self) {
    auto& player = *static_cast<PulsePlayer*>(self);
    // False when release() or the stream's own end came first, so the end is not reported twice.
    if (!player.playing_.exchange(false)) return;
    // Runs on the mainloop thread with its lock held, so `ended_` must not call close(),
    // setPaused() or playedSeconds(), which take the lock themselves.
    player.ended_();
}

void PulsePlayer::onStateChange(pa_stream* stream, void* self) {
    auto& player = *static_cast<PulsePlayer*>(self);
    // settleStream() in play() sleeps until this wakes it to look at the new state.
    player.connection_.wake();
    // A playback that ends under it (its sink gone, the connection dropped) has ended all the same.
    if (streamEnded(pa_stream_get_state(stream)) && player.playing_.exchange(false)) player.ended_();
}

}  // namespace tolvex::platform
