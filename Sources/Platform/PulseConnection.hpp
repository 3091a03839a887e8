#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <string>

namespace tolvex::platform {

// A stream in this state will never play or record again.
inline bool streamEnded(pa_stream_state_t state) { return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED; }

// The connection to the sound server, served by a mainloop thread of its own. Every call into the server's
// client library happens with the mainloop lock held: from the mainloop's own callbacks, or inside a Lock.
class PulseConnection {
public:
    using Duration = std::chrono::milliseconds;

    // Holds the mainloop lock for its scope. Never from the mainloop's own callbacks (they hold it already).
    class Lock {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
    };

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Starts the mainloop thread and connects to the user's server (never starting one), waiting up to
    // `limit`. Answers 0, or the server library's error code. Without the lock.
    int connect(Duration limit);

    // With the lock held: `lost` runs on the mainloop thread when the connection fails after connect().
    void onLost(std::function<void()> lost);

    pa_context* context() const { return context_; }
    int error() const;

    // The client library's words for one of its error codes.
    static std::string describe(int code);

    // With the lock held: connected and not failed since.
    bool ready() const;

    // With the lock held: waits until `done` answers true, the connection fails or `limit` passes, and
    // answers `done()`. Whatever `done` watches must call wake() when it changes.
    bool waitUntil(const std::function<bool()>& done, Duration limit);

    // With the lock held: waits (as waitUntil) until a connecting stream is ready or has ended; 0 when ready, or
    // the error that ended it (a time-out when neither came within `limit`). The stream's state callback must wake.
    int settleStream(pa_stream* stream, Duration limit);

    // With the lock held: waits (as waitUntil) for `operation` to finish and releases it; false when it did
    // not finish (also for nullptr, a request that could not be sent).
    bool complete(pa_operation* operation, Duration limit);

    // Wakes whoever waits in waitUntil(); from the mainloop thread.
    void wake();

    // Closes the connection and stops the mainloop thread. Without the lock; nothing runs on it afterwards.
    void close();

private:
    static void onStateChange(pa_context* context, void* self);
    bool failed() const;

    pa_threaded_mainloop* mainloop_;
    pa_context* context_;
    std::function<void()> lost_;
    bool started_ = false;
    bool closing_ = false;
};

}  // namespace tolvex::platform
