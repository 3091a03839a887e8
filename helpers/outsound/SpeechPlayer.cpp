#include "outsound/SpeechPlayer.hpp"

#include <string>

#include "App/DebugLog.hpp"

namespace tolvex::outsound {

namespace {

// A short buffer on the server, so that stopped speech falls silent at once. It does not delay the start of speech
// (written when it comes into a stream uncorked for it), and a loaded machine refills it in time: at 30 ms the
// server, late under load, now and then ran dry for 5-10 ms; at 2 ms it does so all the time.
constexpr pa_usec_t bufferTime = 50'000;

constexpr pa_sample_spec speechFormat{PA_SAMPLE_FLOAT32LE, SpeechPlayer::rate, 1};

}  // namespace

SpeechPlayer::SpeechPlayer(platform::PulseConnection& connection) : connection_(connection) {}

bool SpeechPlayer::start(platform::PulseConnection::Duration limit) {
    stream_ = pa_stream_new(connection_.context(), "Tolvex speech", &speechFormat, nullptr);
    if (!stream_) {
        fail(connection_.error());
        return false;
    }
    pa_stream_set_write_callback(stream_, onWrite, this);
    pa_stream_set_state_callback(stream_, onStateChange, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(bufferTime, &speechFormat));
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    corked_ = true;
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        fail(connection_.error());
        return false;
    }
    if (!connection_.waitUntil([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, limit) ||
        pa_stream_get_state(stream_) != PA_STREAM_READY) {
        fail(pa_stream_get_state(stream_) == PA_STREAM_CREATING ? PA_ERR_TIMEOUT : connection_.error());
        return false;
    }
    playing_ = true;
    return true;
}

std::optional<std::uint32_t> SpeechPlayer::streamIndex() const {
    if (!playing_) return std::nullopt;
    return pa_stream_get_index(stream_);
}

void SpeechPlayer::play(std::span<const float> samples) {
    if (!playing_) return;
    ring_.push(samples);
    platform::PulseConnection::Lock lock(connection_);
    if (!playing_) {
        ring_.clear();  // the stream ended meanwhile: nothing may stay waiting
        return;
    }
    // An idle stream has left the server's requests unanswered: the speech goes out now, not at the next one.
    const bool idle = corked_;
    cork(false);
    if (idle) fill(pa_stream_writable_size(stream_));
}

void SpeechPlayer::cork(bool corked) {
    silenceWritten_ = 0;
    if (corked == corked_) return;
    corked_ = corked;
    if (auto* operation = pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr)) pa_operation_unref(operation);
}

void SpeechPlayer::stop() {
    ring_.clear();
    platform::PulseConnection::Lock lock(connection_);
    // What the server holds already is dropped too.
    if (playing_) flush();
}

void SpeechPlayer::flush() {
    if (auto* operation = pa_stream_flush(stream_, nullptr, nullptr)) pa_operation_unref(operation);
}

// Until the stream is corked the server may still hold speech: it has not all been heard.
bool SpeechPlayer::speaking() const { return ring_.waiting() > 0 || (playing_ && !corked_); }

void SpeechPlayer::close() {
    playing_ = false;
    if (!stream_) return;
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

// Speech is an extra: the program keeps capturing and lowering without it, and says so only in the debug log.
void SpeechPlayer::fail(int error) {
    close();
    ring_.clear();
    debugLog(
        "outsound", [error] { return std::string("no speech output: ") + pa_strerror(error); }, true);
}

void SpeechPlayer::onWrite(pa_stream*, size_t bytes, void* self) { static_cast<SpeechPlayer*>(self)->fill(bytes); }

void SpeechPlayer::fill(std::size_t bytes) {
    // Corked, the stream is idle and its requests wait for speech: queued silence would delay it.
    if (bytes == 0 || corked_) return;
    void* data = nullptr;
    if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || !data) return;
    const std::size_t count = bytes / sizeof(float);
    const std::size_t speech = ring_.pull({static_cast<float*>(data), count});
    pa_stream_write(stream_, data, count * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    if (speech > 0) {
        silenceWritten_ = 0;
        return;
    }
    silenceWritten_ += count * sizeof(float);
    if (silenceWritten_ < pa_usec_to_bytes(bufferTime, &speechFormat)) return;
    // All the server still holds is silence.
    cork(true);
    flush();
}

void SpeechPlayer::onStateChange(pa_stream* stream, void* self) {
    auto& player = *static_cast<SpeechPlayer*>(self);
    const auto state = pa_stream_get_state(stream);
    if (player.playing_ && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)) {
        player.fail(player.connection_.error());
    }
    player.connection_.wake();
}

}  // namespace tolvex::outsound
