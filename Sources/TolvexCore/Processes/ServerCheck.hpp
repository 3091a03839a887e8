#pragma once

#include "Concurrency/Clock.hpp"

namespace tolvex {

// A server manager's record of the last time it confirmed that its server still serves its port.
struct ServerCheck {
    int port = 0;
    // The distant past initially and after a failed check or a stop.
    Clock::Instant at = Clock::Instant::min();
};

}  // namespace tolvex
