#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <vector>

#include "Concurrency/Promise.hpp"

namespace tolvex {

// Who goes first when model requests wait for a slot: a lower value first.
enum class RequestPriority : int { user = 0, completion = 1, proofread = 2 };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, RequestPriority requestPriority);

// The priority with this raw value; nothing for any other value.
std::optional<RequestPriority> requestPriority(int rawValue);

// Bounds how many model requests run at a time. Callers that find every slot taken wait, served by priority and
// then in order of arrival. Any thread may call.
class RequestLimiter {
public:
    // A limit below 1 counts as 1.
    explicit RequestLimiter(int limit);
    RequestLimiter(const RequestLimiter&) = delete;
    RequestLimiter& operator=(const RequestLimiter&) = delete;

    // Runs `work` in a slot and returns its value or rethrows its exception, after the slot has been freed and
    // handed on. Throws CancellationError, without running the work, when `stop` is requested before a slot is
    // granted; once granted, noticing cancellation is the work's business.
    template <class F>
    auto run(RequestPriority priority, F&& work, std::stop_token stop) -> std::invoke_result_t<F&>;

    // Sets the limit (below 1 counts as 1) and grants waiting callers as far as it allows; running work is never
    // stopped.
    void setLimit(int limit);

    // The callers waiting for a slot.
    std::size_t pending() const;

private:
    struct Waiter {
        std::uint64_t id;
        int priority;
        Promise<void> granted;  // resolved with the slot, or rejected with CancellationError
    };

    void acquire(int priority, std::stop_token stop);
    void release();
    void cancel(std::uint64_t id);
    void pump();  // requires mutex_

    mutable std::mutex mutex_;
    int limit_;
    int active_ = 0;
    std::uint64_t seq_ = 0;  // the last waiter id given out
    std::vector<Waiter> waiting_;
};

// The limiter that every request of the cloud chat client passes, with 2 slots; created on first use.
RequestLimiter& modelRequests();

template <class F>
auto RequestLimiter::run(RequestPriority priority, F&& work, std::stop_token stop) -> std::invoke_result_t<F&> {
    acquire(static_cast<int>(priority), std::move(stop));
    struct Slot {
        RequestLimiter& limiter;
        ~Slot() { limiter.release(); }
    } slot{*this};
    return std::invoke(work);
}

}  // namespace tolvex
