#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "outsound/CaptureMixer.hpp"
#include "outsound/SinkInput.hpp"

namespace tolvex::outsound {

// One capture stream per other program's stream, each recording only that stream (a monitor stream tied to
// it), mixed in the CaptureMixer. The server ends such a capture when its stream moves to another output; a
// new one is made for the new output, and the mixer keeps the source and what it had waiting. All with the
// mainloop lock held.
class CaptureStreams {
public:
    struct Setup {
        pa_sample_spec format;  // of every capture stream: 32-bit floats at the capture rate
        pa_channel_map channels;
        std::function<float(std::uint32_t)> gain;  // for the samples of a stream (undoes its lowering)
        std::function<void(std::uint32_t)> ended;  // a capture ended on its own; is its stream still there?
    };

    CaptureStreams(pa_context* context, Setup setup, CaptureMixer& mixer);
    ~CaptureStreams();
    CaptureStreams(const CaptureStreams&) = delete;
    CaptureStreams& operator=(const CaptureStreams&) = delete;

    // An other program's stream appeared or changed: captures it, anew when it moved to another output.
    void seen(const SinkInput& input);

    // The stream ended.
    void gone(std::uint32_t index);

    void stopAll();

private:
    struct Capture {
        CaptureStreams* owner;
        std::uint32_t input;
        std::uint32_t sink;           // the output the capture was made for
        pa_stream* stream = nullptr;  // none once the server ended it
    };

    void connect(Capture& capture);
    static void disconnect(Capture& capture);
    static void onRead(pa_stream* stream, size_t bytes, void* capture);
    static void onStateChange(pa_stream* stream, void* capture);

    pa_context* context_;
    Setup setup_;
    CaptureMixer& mixer_;
    std::map<std::uint32_t, std::unique_ptr<Capture>> captures_;
    std::vector<float> mono_;
};

}  // namespace tolvex::outsound
