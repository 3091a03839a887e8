#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Promise.hpp"

namespace tolvex::DictationWork {

// Runs `job` on the main thread while the service lives and waits for its answer; none when the service is gone.
// Throws CancellationError when `stop` comes first. Jobs capture by value: a cancelled waiter leaves its job behind.
template <class Life, class Job>
auto onMain(const std::weak_ptr<Life>& life, std::stop_token stop, Job job)
    -> std::optional<decltype(job(*life.lock()->service))> {
    using Result = decltype(job(*life.lock()->service));
    Promise<std::optional<Result>> answer;
    MainQueue::shared()->post([life, answer, job = std::move(job)]() mutable {
        const auto alive = life.lock();
        answer.resolve(alive ? std::optional<Result>(job(*alive->service)) : std::nullopt);
    });
    return answer.wait(std::move(stop));
}

}  // namespace tolvex::DictationWork
