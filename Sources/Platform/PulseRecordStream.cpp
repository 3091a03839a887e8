#include "Platform/PulseRecordStream.hpp"

#include <cstdint>

namespace tolvex::platform {

namespace {

// The server sends what its source recorded in fragments of a quarter chunk, so that a flush finds at most that
// much still on the server.
constexpr std::uint32_t fragmentsPerChunk = 4;

}  // namespace

PulseRecordStream::PulseRecordStream(PulseConnection& connection, Listener listener)
    : connection_(connection), listener_(std::move(listener)) {}

PulseRecordStream::~PulseRecordStream() { close(); }

int PulseRecordStream::open(const std::optional<std::string>& source, Format format, PulseConnection::Duration limit) {
    PulseConnection::Lock lock(connection_);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, format.rate, 1};
    stream_ = pa_stream_new(connection_.context(), "Tolvex microphone", &spec, nullptr);
    if (!stream_) return connection_.error();
    pa_stream_set_state_callback(stream_, onStateChange, this);
    pa_stream_set_read_callback(stream_, onRead, this);
    pa_stream_set_moved_callback(stream_, onMoved, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = UINT32_MAX;
    buffer.tlength = buffer.prebuf = buffer.minreq = UINT32_MAX;  // playback fields: the server's choice
    buffer.fragsize = format.chunkFrames / fragmentsPerChunk * static_cast<std::uint32_t>(sizeof(float));
    chunkFrames_ = format.chunkFrames;
    // Without a name the server records its default source, and moves the recording when the default changes.
    if (pa_stream_connect_record(stream_, source ? source->c_str() : nullptr, &buffer, PA_STREAM_ADJUST_LATENCY) < 0) {
        const int code = connection_.error();
        release();
        return code;
    }
    const int code = connection_.settleStream(stream_, limit);
    if (code == 0) {
        recording_ = true;
        return 0;
    }
    release();
    return code;
}

void PulseRecordStream::flush() {
    PulseConnection::Lock lock(connection_);
    if (!stream_) return;
    if (recording_) readAvailable();
    if (pending_.empty()) return;
    listener_.samples(pending_);
    pending_.clear();
}

void PulseRecordStream::close() {
    PulseConnection::Lock lock(connection_);
    release();
}

void PulseRecordStream::release() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    recording_ = false;
    pending_.clear();
}

// The server hands over whatever its source had ready, often less than a chunk.
void PulseRecordStream::onRead(pa_stream*, std::size_t, void* self) {
    auto& recording = *static_cast<PulseRecordStream*>(self);
    recording.readAvailable();
    auto& pending = recording.pending_;
    std::size_t used = 0;
    for (; pending.size() - used >= recording.chunkFrames_; used += recording.chunkFrames_) {
        recording.listener_.samples(std::span(pending).subspan(used, recording.chunkFrames_));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
}

void PulseRecordStream::readAvailable() {
    while (pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0) break;
        const auto* samples = static_cast<const float*>(data);
        if (samples) {
            pending_.insert(pending_.end(), samples, samples + bytes / sizeof(float));
        } else {
            pending_.resize(pending_.size() + bytes / sizeof(float), 0.0f);  // a gap: silence of its length
        }
        pa_stream_drop(stream_);
    }
}

void PulseRecordStream::onStateChange(pa_stream* stream, void* self) {
    auto& recording = *static_cast<PulseRecordStream*>(self);
    recording.connection_.wake();
    if (recording.recording_ && streamEnded(pa_stream_get_state(stream))) {
        recording.recording_ = false;
        recording.listener_.interrupted();
    }
}

void PulseRecordStream::onMoved(pa_stream*, void* self) {
    auto& recording = *static_cast<PulseRecordStream*>(self);
    if (recording.recording_) recording.listener_.interrupted();
}

}  // namespace tolvex::platform
