#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Outcome.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/SerialQueue.hpp"

namespace tolvex::BoundedWork {

// The deadline passed before the work answered. Any two are equal.
struct TimedOut : std::exception {
    const char* what() const noexcept override;
    friend bool operator==(const TimedOut&, const TimedOut&) { return true; }
};

// What a piece of work ended with: its value (std::monostate for void work) or the exception it threw.
template <class T>
using Result = std::variant<typename detail::Outcome<T>::Value, std::exception_ptr>;

// Runs the blocking `work` on `queue` and waits for it no longer than `within` on `clock`. Returns the work's
// value or rethrows its exception when it answers in time; otherwise throws TimedOut at the deadline and leaves
// the work to finish on its queue, where `late` then receives its result. Not cancellable: the caller waits for
// the work or the deadline.
template <class F>
auto run(SerialQueue& queue, std::chrono::duration<double> within, F&& work,
         std::function<void(Result<std::invoke_result_t<F&>>)> late, Clock& clock = Clock::real())
    -> std::invoke_result_t<F&> {
    using T = std::invoke_result_t<F&>;
    const auto deadline = clock.now() + std::chrono::duration_cast<Clock::Duration>(within);
    Promise<T> answer;  // the first to complete it answers the caller
    queue.async([answer, work = std::forward<F>(work), late = std::move(late)]() mutable {
        detail::Outcome<T> outcome;
        outcome.capture([&]() -> T { return std::invoke(work); });
        if (outcome.failed()) {
            if (!answer.reject(outcome.exception())) late(outcome.exception());
        } else if constexpr (std::is_void_v<T>) {
            if (!answer.resolve()) late(std::monostate{});
        } else {
            auto value = outcome.take();
            if (!answer.resolve(value)) late(std::move(value));
        }
    });
    try {
        return answer.waitUntil(clock, deadline, {});
    } catch (const TimeoutError&) {
        if (answer.reject(std::make_exception_ptr(TimedOut()))) throw TimedOut();
        return answer.wait({});  // the work answered just at the deadline
    }
}

}  // namespace tolvex::BoundedWork
