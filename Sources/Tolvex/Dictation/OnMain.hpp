#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "Concurrency/OnMain.hpp"

namespace tolvex::DictationWork {

// Runs `job` on the main thread while the service lives and waits for its answer; none when the service is gone.
template <class Life, class Job>
auto onMain(const std::weak_ptr<Life>& life, std::stop_token stop, Job job)
    -> std::optional<decltype(job(*life.lock()->service))> {
    using Result = decltype(job(*life.lock()->service));
    return tolvex::onMain(
        [life, job = std::move(job)]() mutable -> std::optional<Result> {
            const auto alive = life.lock();
            return alive ? std::optional<Result>(job(*alive->service)) : std::nullopt;
        },
        std::move(stop));
}

}  // namespace tolvex::DictationWork
