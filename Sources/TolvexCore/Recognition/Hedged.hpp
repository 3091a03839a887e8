#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Outcome.hpp"
#include "Concurrency/Task.hpp"
#include "Recognition/CloudSpeech.hpp"

namespace tolvex {

// Races a late second copy of a slow request against the first. `operation(isHedge, stop)` starts at once as the
// first copy; after `after` seconds on `clock` the predicate `when` is asked once and, when it agrees, the second
// copy starts. The first success wins, and the other copy is stopped and awaited before the call returns. A
// cancellation of a copy is ignored; a retryable failure (CloudSpeech::retries) is remembered while the other copy
// may still succeed; any other failure stops the other copy and is thrown at once. When both copies end without a
// value the last retryable failure is thrown, else CancellationError. `stop` stops both copies: a copy still
// waiting for its delay ends without asking `when`. Both copies run on their own threads with the caller's
// TaskContext, so `when` and `operation` must be safe to call from any thread.
template <class F>
auto hedged(double after, const std::function<bool()>& when, F&& operation, std::stop_token stop = {},
            Clock& clock = Clock::real()) -> std::invoke_result_t<F&, bool, std::stop_token> {
    using T = std::invoke_result_t<F&, bool, std::stop_token>;
    enum class Kind { cancelled, retryable, fatal };
    const auto kindOf = [](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const CancellationError&) {
            return Kind::cancelled;
        } catch (const std::exception& error) {
            return CloudSpeech::retries(error) ? Kind::retryable : Kind::fatal;
        } catch (...) {
            return Kind::fatal;
        }
    };

    struct Race {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<detail::Outcome<T>> ended;  // in the order the copies ended
    } race;
    const auto run = [&race](auto&& work) {
        detail::Outcome<T> outcome;
        outcome.capture(work);
        std::lock_guard lock(race.mutex);
        race.ended.push_back(std::move(outcome));
        race.changed.notify_all();
    };

    std::array<Task<void>, 2> copies{
        // declared after `race`: stopped and joined before it goes
        Task<void>::spawn([&](std::stop_token copyStop) { run([&]() -> T { return operation(false, copyStop); }); }),
        Task<void>::spawn([&](std::stop_token copyStop) {
            run([&]() -> T {
                clock.sleepFor(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(after)),
                               copyStop);
                if (!when()) throw CancellationError();
                return operation(true, copyStop);
            });
        })};
    const auto stopAll = [&copies] {
        for (auto& copy : copies) copy.cancel();
    };
    std::stop_callback onStop(stop, stopAll);

    std::exception_ptr remembered;
    for (std::size_t seen = 0; seen < copies.size(); ++seen) {
        detail::Outcome<T> outcome;
        {
            std::unique_lock lock(race.mutex);
            race.changed.wait(lock, [&] { return !race.ended.empty(); });
            outcome = std::move(race.ended.front());
            race.ended.pop_front();
        }
        if (!outcome.failed()) {
            stopAll();
            return outcome.take();  // the loser is joined when `copies` goes
        }
        switch (kindOf(outcome.exception())) {
            case Kind::cancelled:
                break;
            case Kind::retryable:
                remembered = outcome.exception();
                break;
            case Kind::fatal:
                stopAll();
                std::rethrow_exception(outcome.exception());
        }
    }
    if (remembered) std::rethrow_exception(remembered);
    throw CancellationError();
}

}  // namespace tolvex
