#include "outsound/CaptureStreams.hpp"

#include <span>

namespace tolvex::outsound {

namespace {

// Small fragments keep the mix's reserve, and so the delay of the captured sound, short.
constexpr pa_usec_t fragmentTime = 10'000;

}  // namespace

CaptureStreams::CaptureStreams(pa_context* context, Setup setup, CaptureMixer& mixer)
    : context_(context), setup_(std::move(setup)), mixer_(mixer) {}

CaptureStreams::~CaptureStreams() { stopAll(); }

void CaptureStreams::seen(const SinkInput& input) {
    auto& capture = captures_[input.index];
    if (!capture) {
        capture = std::make_unique<Capture>(Capture{this, input.index, input.sink});
        mixer_.open(input.index);
        connect(*capture);
    } else if (capture->sink != input.sink) {
        disconnect(*capture);
        capture->sink = input.sink;
        connect(*capture);
    }
}

void CaptureStreams::gone(std::uint32_t index) {
    const auto found = captures_.find(index);
    if (found == captures_.end()) return;
    disconnect(*found->second);
    captures_.erase(found);
    mixer_.close(index);
}

void CaptureStreams::stopAll() {
    for (auto& [index, capture] : captures_) {
        disconnect(*capture);
        mixer_.close(index);
    }
    captures_.clear();
}

// A capture that cannot be made stays without a stream until its program moves to another output.
void CaptureStreams::connect(Capture& capture) {
    pa_stream* stream = pa_stream_new(context_, "Tolvex interpreter", &setup_.format, &setup_.channels);
    if (!stream) return;
    pa_stream_set_monitor_stream(stream, capture.input);
    pa_stream_set_read_callback(stream, onRead, &capture);
    pa_stream_set_state_callback(stream, onStateChange, &capture);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(fragmentTime, &setup_.format));
    // No source named: the server records from the monitor of the output the stream plays on.
    if (pa_stream_connect_record(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY) < 0) {
        pa_stream_unref(stream);
        return;
    }
    capture.stream = stream;
}

void CaptureStreams::disconnect(Capture& capture) {
    if (!capture.stream) return;
    pa_stream_set_read_callback(capture.stream, nullptr, nullptr);
    pa_stream_set_state_callback(capture.stream, nullptr, nullptr);
    pa_stream_disconnect(capture.stream);
    pa_stream_unref(capture.stream);
    capture.stream = nullptr;
}

void CaptureStreams::onRead(pa_stream* stream, size_t, void* context) {
    auto& capture = *static_cast<Capture*>(context);
    auto& owner = *capture.owner;
    const std::size_t frameSize = pa_frame_size(&owner.setup_.format);
    const float gain = owner.setup_.gain(capture.input);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        if (data) {
            const std::span samples(static_cast<const float*>(data), bytes / sizeof(float));
            downmix(samples, owner.setup_.format.channels, gain, owner.mono_);
        } else {
            owner.mono_.assign(bytes / frameSize, 0.0f);  // a gap in the stream: silence of its length
        }
        owner.mixer_.push(capture.input, owner.mono_);
        pa_stream_drop(stream);
    }
}

void CaptureStreams::onStateChange(pa_stream* stream, void* context) {
    const auto state = pa_stream_get_state(stream);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) return;
    auto& capture = *static_cast<Capture*>(context);
    disconnect(capture);
    capture.owner->setup_.ended(capture.input);
}

}  // namespace tolvex::outsound
