#pragma once

#include <atomic>
#include <functional>
#include <stop_token>
#include <type_traits>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Outcome.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// Runs `work(std::stop_token)` as a child task and returns what it returns or rethrows what it throws. When
// `timeout` runs out on `clock` first, the child is asked to stop and awaited, then TimeoutError is thrown; when
// `stop` is requested first, the same happens and CancellationError is thrown. No work outlives the call.
template <class F>
auto withTimeout(Clock& clock, Clock::Duration timeout, F&& work, std::stop_token stop)
    -> std::invoke_result_t<F&, std::stop_token> {
    using T = std::invoke_result_t<F&, std::stop_token>;
    if (stop.stop_requested()) throw CancellationError();
    const auto deadline = clock.now() + timeout;

    detail::Outcome<T> outcome;
    std::atomic<bool> finished{false};
    std::stop_source wake;  // requested when the child finishes or the caller is cancelled
    std::stop_callback onStop(stop, [&wake] { wake.request_stop(); });
    Task<void> child = Task<void>::spawn([&](std::stop_token childStop) {
        outcome.capture([&]() -> T { return std::invoke(work, std::move(childStop)); });
        finished.store(true, std::memory_order_release);
        wake.request_stop();
    });

    clock.waitUntil(deadline, wake.get_token());
    if (finished.load(std::memory_order_acquire)) return outcome.take();
    // Leaving the scope stops and joins the child before the error reaches the caller.
    if (stop.stop_requested()) throw CancellationError();
    throw TimeoutError();
}

}  // namespace tolvex
