#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Promise.hpp"

namespace tolvex {

// Runs `job` on the main thread and waits for its value; what the job throws is rethrown here. Throws
// CancellationError when `stop` comes first, and std::logic_error while no main queue is installed. A cancelled
// waiter leaves its job queued, so jobs capture by value what may outlive the wait.
// A caller that already is on the main thread passes `runHere`: the job runs at once instead of waiting on itself.
template <class Job>
auto onMain(Job job, std::stop_token stop = {}, bool runHere = false) -> std::invoke_result_t<Job&> {
    using T = std::invoke_result_t<Job&>;
    if (runHere) return job();
    Promise<T> answer;
    MainQueue::shared()->post([answer, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                job();
                answer.resolve();
            } else {
                answer.resolve(job());
            }
        } catch (...) {
            answer.reject(std::current_exception());
        }
    });
    return answer.wait(std::move(stop));
}

// Runs `job` with the owner on the main thread and waits for its value; none when the owner is gone by then.
template <class Owner, class Job>
auto onMain(const std::weak_ptr<Owner>& owner, std::stop_token stop, Job job)
    -> std::optional<std::invoke_result_t<Job&, Owner&>> {
    using T = std::invoke_result_t<Job&, Owner&>;
    return onMain(
        [owner, job = std::move(job)]() mutable -> std::optional<T> {
            const auto alive = owner.lock();
            return alive ? std::optional<T>(job(*alive)) : std::nullopt;
        },
        std::move(stop));
}

// onMain() with the owner, for work that has nothing left to do once the owner is gone: throws CancellationError
// then, which ends a worker quietly.
template <class Owner, class Job>
auto onMainOrCancel(const std::weak_ptr<Owner>& owner, std::stop_token stop, Job job)
    -> std::invoke_result_t<Job&, Owner&> {
    auto value = onMain(owner, std::move(stop), std::move(job));
    if (!value) throw CancellationError();
    return std::move(*value);
}

}  // namespace tolvex
