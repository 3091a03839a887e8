#pragma once

#include <functional>
#include <stop_token>
#include <vector>

#include "Concurrency/Clock.hpp"

namespace tolvex::ServiceRequests {

using Request = std::function<void(std::stop_token)>;

// Runs `requests` at the same time, each on its own thread with the caller's TaskContext, and returns when the
// last has ended or `seconds` have passed on `clock`, whichever comes first; then asks every request still
// running to stop and returns without waiting for it. What a request throws is dropped. An empty list returns at
// once. Requests that outlive the call must hold what they use.
void within(double seconds, std::vector<Request> requests, Clock& clock = Clock::real());

}  // namespace tolvex::ServiceRequests
