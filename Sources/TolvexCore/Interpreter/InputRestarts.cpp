/*
 * Keeps a sliding window of requests, in which refused ones count too and so prolong the refusal.
 */
#include "Interpreter/InputRestarts.hpp"

#include <algorithm>

namespace tolvex {

bool InputRestarts::allow(Clock::Instant now) {
    std::erase_if(times, [&](Clock::Instant time) { return time <= now - window; });
    const bool allowed = static_cast<int>(times.size()) < limit;
    times.push_back(now);
    return allowed;
}

}  // namespace tolvex
