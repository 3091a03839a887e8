#pragma once

#include <chrono>
#include <stop_token>

namespace tolvex {

// The source of time. Every sleep, timeout and deadline goes through a Clock so tests can run in virtual time
// (ManualClock). Code that waits takes a `Clock&` and uses Clock::real() in production.
class Clock {
public:
    using Instant = std::chrono::steady_clock::time_point;  // monotonic
    using Date = std::chrono::system_clock::time_point;     // wall clock
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;

    virtual Instant now() const = 0;
    virtual Date date() const = 0;

    // Blocks until `deadline` or until stop is requested, whichever comes first; answers false when stop was
    // requested. The primitive beneath the sleeps, for code that must not treat a wake-up as an error.
    virtual bool waitUntil(Instant deadline, std::stop_token stop) = 0;

    // Sleep until `deadline` / for `duration`; throw CancellationError as soon as stop is requested.
    void sleepUntil(Instant deadline, std::stop_token stop);
    void sleepFor(Duration duration, std::stop_token stop);

    // The system's clocks.
    static Clock& real();
};

}  // namespace tolvex
