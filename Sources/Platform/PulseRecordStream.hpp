#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/PulseConnection.hpp"

namespace tolvex::platform {

// A recording of one source of the sound server as mono 32-bit floats at the rate the caller asks for, handed over in
// chunks of one length; the server converts whatever the source delivers. Its events come on the connection's
// mainloop thread with the mainloop lock held: they must be short and must not call into the stream or the
// connection.
class PulseRecordStream {
public:
    struct Listener {  // both required
        std::function<void(std::span<const float> chunk)> samples;
        // The server moved the recording to another source (each time), or the recording ended under it: its
        // source went away or the connection dropped (once).
        std::function<void()> interrupted;
    };

    struct Format {
        std::uint32_t rate;
        std::uint32_t chunkFrames;  // the length of every chunk but a flushed one
    };

    PulseRecordStream(PulseConnection& connection, Listener listener);
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // Without the lock. Records `source` (by name; none: the server's default source) and waits until the
    // recording runs, the server refuses it or `limit` passes. Answers 0, or the client library's error code.
    // Call once.
    int open(const std::optional<std::string>& source, Format format, PulseConnection::Duration limit);

    // Without the lock. Hands over at once, on the calling thread, what came since the last chunk as a shorter
    // chunk, so that a caller that ends the recording need not wait for a whole one.
    void flush();

    // Without the lock. Ends the recording; no event comes once it has returned.
    void close();

private:
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    void readAvailable();  // requires the lock
    static void onStateChange(pa_stream* stream, void* self);
    static void onMoved(pa_stream* stream, void* self);
    void release();  // requires the lock

    PulseConnection& connection_;
    Listener listener_;
    pa_stream* stream_ = nullptr;
    bool recording_ = false;  // reached the ready state
    std::size_t chunkFrames_ = 0;
    std::vector<float> pending_;  // received, not yet a whole chunk
};

}  // namespace tolvex::platform
