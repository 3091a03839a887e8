#pragma once

#include <chrono>
#include <vector>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// A throttle for restarting an audio input after its device or source changed: at most `limit` restarts within
// `window`. Callers wait `settleMs` after a change before they ask, and give the input up when refused.
struct InputRestarts {
    static constexpr int limit = 10;
    static constexpr std::chrono::seconds window{60};
    static constexpr int settleMs = 300;

    std::vector<Clock::Instant> times;  // restarts asked for within the window, oldest first; refused ones too

    // Forgets the moments at least `window` old, notes `now` and answers whether fewer than `limit` remained.
    bool allow(Clock::Instant now);
    void reset() { times.clear(); }
};

}  // namespace tolvex
