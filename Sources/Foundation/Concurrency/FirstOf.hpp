#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Outcome.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// Races `works`, each on its own child task: the first to return wins, and the others are asked to stop and
// awaited before the winner's value is returned. When every work throws, the first exception thrown is rethrown.
// When `stop` is requested before a work has returned, all are stopped and awaited and CancellationError is thrown.
template <class T>
T firstOf(std::vector<std::function<T(std::stop_token)>> works, std::stop_token stop) {
    if (works.empty()) throw std::invalid_argument("firstOf needs at least one work");
    if (stop.stop_requested()) throw CancellationError();

    struct Race {
        std::mutex mutex;
        std::condition_variable_any changed;
        detail::Outcome<T> winner;
        std::exception_ptr firstFailure;
        std::size_t failures = 0;
    } race;

    std::vector<Task<void>> runners;  // declared after `race`: stopped and joined before it goes
    runners.reserve(works.size());
    for (auto& work : works) {
        runners.push_back(Task<void>::spawn([&race, &work](std::stop_token runnerStop) {
            detail::Outcome<T> outcome;
            outcome.capture([&]() -> T { return work(std::move(runnerStop)); });
            {
                std::lock_guard lock(race.mutex);
                if (outcome.failed()) {
                    if (!race.firstFailure) race.firstFailure = outcome.exception();
                    ++race.failures;
                } else if (!race.winner.ready()) {
                    race.winner = std::move(outcome);
                }
            }
            race.changed.notify_all();
        }));
    }

    {
        std::unique_lock lock(race.mutex);
        race.changed.wait(lock, stop, [&] { return race.winner.ready() || race.failures == works.size(); });
    }
    for (auto& runner : runners) runner.cancel();
    runners.clear();  // awaits the losers

    if (race.winner.ready()) return race.winner.take();
    if (stop.stop_requested()) throw CancellationError();
    std::rethrow_exception(race.firstFailure);
}

}  // namespace tolvex
