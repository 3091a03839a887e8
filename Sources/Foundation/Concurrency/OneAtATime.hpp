#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <type_traits>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Outcome.hpp"

namespace tolvex {

// Lets one blocking operation run at a time, such as the clipboard exchanges of pasting: callers on worker threads
// take turns first in, first out. The main thread never waits on it.
class OneAtATime {
public:
    OneAtATime() = default;
    OneAtATime(const OneAtATime&) = delete;
    OneAtATime& operator=(const OneAtATime&) = delete;

    // Waits for the caller's turn, runs `operation` and returns its value or rethrows its exception; either way
    // the next caller's turn comes. A caller stopped while it waits leaves its place with CancellationError.
    template <class F>
    auto run(F&& operation, std::stop_token stop = {}) -> std::invoke_result_t<F&>;

    bool isBusy() const;
    // The callers waiting for their turn.
    std::size_t waitingCount() const;

private:
    void enter(std::stop_token stop);
    void leave();

    mutable std::mutex mutex_;
    std::condition_variable_any turnChanged_;
    bool busy_ = false;
    std::deque<std::uint64_t> waiting_;  // tickets, in arrival order
    std::uint64_t nextTicket_ = 0;
};

template <class F>
auto OneAtATime::run(F&& operation, std::stop_token stop) -> std::invoke_result_t<F&> {
    using T = std::invoke_result_t<F&>;
    enter(stop);
    detail::Outcome<T> outcome;
    outcome.capture([&]() -> T { return operation(); });
    leave();
    return outcome.take();
}

}  // namespace tolvex
