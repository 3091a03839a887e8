/*
 * Runs a PulseAudio context on a threaded mainloop and turns its callbacks into blocking waits
 * with a time limit. A waiter sleeps in waitUntil(), which gives up the mainloop lock while it
 * sleeps; callbacks for the context, operations and the timer signal the mainloop, and the waiter
 * tests its condition again. connect() starts the thread, and close() has to stop it before the
 * context and mainloop are released, as the destructor does.
 */
#include "Platform/PulseConnection.hpp"

#include <pulse/rtclock.h>

namespace tolvex::platform {

namespace {

// Lives on the stack of waitUntil() and is written by the timer callback under the mainloop lock,
// so a plain bool is enough.
struct Timer {
    pa_threaded_mainloop* mainloop;
    bool expired = false;
};

void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* timer) {
    auto& state = *static_cast<Timer*>(timer);
    state.expired = true;
    pa_threaded_mainloop_signal(state.mainloop, 0);
}

void onOperationStateChange(pa_operation*, void* connection) { static_cast<PulseConnection*>(connection)->wake(); }

}  // namespace

PulseConnection::Lock::Lock(PulseConnection& connection) : mainloop_(connection.mainloop_) {
    pa_threaded_mainloop_lock(mainloop_);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(mainloop_); }

PulseConnection::PulseConnection()
    : mainloop_(pa_threaded_mainloop_new()),
      context_(pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Tolvex")) {
    pa_context_set_state_callback(context_, onStateChange, this);
}

PulseConnection::~PulseConnection() {
    close();
    pa_context_unref(context_);
    pa_threaded_mainloop_free(mainloop_);
}

int PulseConnection::connect(Duration limit) {
    if (pa_threaded_mainloop_start(mainloop_) < 0) return PA_ERR_INTERNAL;
    started_ = true;
    Lock lock(*this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return error();
    if (waitUntil([this] { return ready(); }, limit)) return 0;
    // The thread keeps running after a failed connect, until close().
    return failed() ? error() : PA_ERR_TIMEOUT;
}

void PulseConnection::onLost(std::function<void()> lost) { lost_ = std::move(lost); }

int PulseConnection::error() const { return pa_context_errno(context_); }

std::string PulseConnection::describe(int code) {
    const char* text = pa_strerror(code);
    return text ? text : "error " + std::to_string(code);
}

bool PulseConnection::ready() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }

bool PulseConnection::failed() const {
    const auto state = pa_context_get_state(context_);
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, Duration limit) {
    Timer timer{mainloop_};
    const auto micros = static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(limit).count());
    // The deadline is a fixed point in time, so wake-ups for other reasons do not extend it: a
    // limit of 1500 ms becomes now plus 1,500,000 microseconds.
    pa_time_event* event = pa_context_rttime_new(context_, pa_rtclock_now() + micros, onTimer, &timer);
    while (!done() && !timer.expired && !failed()) pa_threaded_mainloop_wait(mainloop_);
    // Must happen before `timer` leaves scope, or a late callback would write to a dead stack
    // frame.
    pa_threaded_mainloop_get_api(mainloop_)->time_free(event);
    // Asked once more, so a condition met just as the time ran out still counts.
    return done();
}

int PulseConnection::settleStream(pa_stream* stream, Duration limit) {
    const bool settled = waitUntil(
        [stream] {
            const auto state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || streamEnded(state);
        },
        limit);
    // `settled` is also true for a stream that has ended, so the state itself decides.
    if (pa_stream_get_state(stream) == PA_STREAM_READY) return 0;
    const int code = settled ? error() : PA_ERR_TIMEOUT;
    // The context may hold no error although the stream has ended, and a 0 would read as success.
    return code != 0 ? code : PA_ERR_UNKNOWN;
}

bool PulseConnection::complete(pa_operation* operation, Duration limit) {
    if (!operation) return false;
    // No completion is missed before this line, because the caller's lock keeps the mainloop from
    // handling replies until the wait begins.
    pa_operation_set_state_callback(operation, onOperationStateChange, this);
    const bool finished =
        waitUntil([operation] { return pa_operation_get_state(operation) == PA_OPERATION_DONE; }, limit);
    // After a time-out the library may still hold the operation, and its callback must not reach
    // this object later.
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    pa_operation_unref(operation);
    return finished;
}

void PulseConnection::wake() { pa_threaded_mainloop_signal(mainloop_, 0); }

void PulseConnection::close() {
    if (!started_) return;
    {
        Lock lock(*this);
        // Set before the disconnect, which itself moves the context to the terminated state;
        // otherwise onStateChange() would report a wanted close as a loss.
        closing_ = true;
        pa_context_disconnect(context_);
    }
    // Stopping waits for the thread to finish, and the thread needs the lock to do so, hence the
    // scope above.
    pa_threaded_mainloop_stop(mainloop_);
    started_ = false;
}

void PulseConnection::onStateChange(pa_context* context, void* self) {
    auto& connection = *static_cast<PulseConnection*>(self);
    const auto state = pa_context_get_state(context);
    if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && !connection.closing_ && connection.lost_) {
        // Runs with the mainloop lock held, so `lost_` must neither take a Lock nor call close().
        connection.lost_();
    }
    connection.wake();
}

}  // namespace tolvex::platform
