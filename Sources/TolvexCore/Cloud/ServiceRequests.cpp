#include "Cloud/ServiceRequests.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/TaskContext.hpp"

namespace tolvex::ServiceRequests {

namespace {

// Shared by the caller and the request threads, which may outlive the call.
struct Group {
    explicit Group(std::size_t count) : remaining(count) {}

    std::stop_source stop;  // asks every request to end
    std::atomic<std::size_t> remaining;
    Promise<void> allEnded;  // the one wake-up of the caller when every request has ended
};

}  // namespace

void within(double seconds, std::vector<Request> requests, Clock& clock) {
    if (requests.empty()) return;
    const auto limit = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
    const auto deadline = clock.now() + limit;
    auto group = std::make_shared<Group>(requests.size());
    for (auto& request : requests) {
        std::thread([group, request = std::move(request), context = TaskContext::current()] {
            TaskContext::Scope scope(context);
            try {
                request(group->stop.get_token());
            } catch (...) {
                // A request has no result; its failure ends it like any other end.
            }
            if (--group->remaining == 0) group->allEnded.resolve();
        }).detach();
    }
    try {
        group->allEnded.waitUntil(clock, deadline, {});
    } catch (const TimeoutError&) {
        // The time limit came first.
    }
    group->stop.request_stop();
}

}  // namespace tolvex::ServiceRequests
