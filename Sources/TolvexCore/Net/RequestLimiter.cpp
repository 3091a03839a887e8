/*
 * Shares a bounded number of slots among callers and queues the rest. A caller takes a free slot
 * at once or waits on a promise, which pump() resolves when a slot frees up or the limit rises,
 * and which cancel() rejects on a stop. The limit, the count and the queue change only under the
 * one mutex.
 */
#include "Net/RequestLimiter.hpp"

#include <algorithm>
#include <exception>
#include <ostream>

#include "Concurrency/Errors.hpp"

namespace tolvex {

std::optional<RequestPriority> requestPriority(int rawValue) {
    switch (rawValue) {
        case 0:
            return RequestPriority::user;
        case 1:
            return RequestPriority::completion;
        case 2:
            return RequestPriority::proofread;
        default:
            return std::nullopt;
    }
}

RequestLimiter::RequestLimiter(int limit) : limit_(std::max(limit, 1)) {}

void RequestLimiter::setLimit(int limit) {
    std::lock_guard lock(mutex_);
    // Lowering the limit can leave active_ above it; nothing is granted until enough work has
    // ended. From 4 to 1 with 3 running, the next grant comes after all 3 release.
    limit_ = std::max(limit, 1);
    pump();
}

std::size_t RequestLimiter::pending() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void RequestLimiter::acquire(int priority, std::stop_token stop) {
    Promise<void> granted;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (stop.stop_requested()) throw CancellationError();
        // An empty queue is required too, so a newcomer never overtakes a waiter.
        if (active_ < limit_ && waiting_.empty()) {
            ++active_;
            return;
        }
        id = ++seq_;
        waiting_.push_back({id, priority, granted});
        pump();
    }
    // Registered once the waiter is queued, so a stop that came meanwhile still finds it.
    std::stop_callback onStop(stop, [this, id] { cancel(id); });
    granted.wait({});
}

void RequestLimiter::release() {
    std::lock_guard lock(mutex_);
    --active_;
    pump();
}

void RequestLimiter::cancel(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto waiter = std::ranges::find(waiting_, id, &Waiter::id);
    if (waiter == waiting_.end()) return;  // granted already
    waiter->granted.reject(std::make_exception_ptr(CancellationError()));
    waiting_.erase(waiter);
}

void RequestLimiter::pump() {
    while (active_ < limit_ && !waiting_.empty()) {
        // Among (priority 2, id 5), (0, 7) and (0, 9) this picks id 7.
        const auto next = std::ranges::min_element(waiting_, [](const Waiter& a, const Waiter& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.id < b.id;
        });
        // The slot is counted for the waiter before it wakes, so acquire() must not count it
        // again.
        ++active_;
        next->granted.resolve();
        waiting_.erase(next);
    }
}

RequestLimiter& modelRequests() {
    static RequestLimiter limiter(2);
    return limiter;
}

std::ostream& operator<<(std::ostream& out, RequestPriority requestPriority) {
    switch (requestPriority) {
        case RequestPriority::user:
            return out << "user";
        case RequestPriority::completion:
            return out << "completion";
        case RequestPriority::proofread:
            return out << "proofread";
    }
    return out << "RequestPriority " << int(requestPriority);
}

}  // namespace tolvex
