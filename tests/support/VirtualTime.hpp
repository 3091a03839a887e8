#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex::test {

// Waits for `task` to end and hands over its result, moving `clock` forward by `step` whenever a thread sleeps on
// it. Time stands still while nobody sleeps, so a sleep of whole steps ends exactly at its deadline.
template <class T>
T finishInVirtualTime(Task<T>& task, ManualClock& clock, Clock::Duration step = std::chrono::seconds(1)) {
    while (!task.done()) {
        if (clock.sleeperCount() > 0)
            clock.advance(step);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a poll, not a wait for something to happen
    }
    return task.get();
}

// Runs `main`'s jobs on this thread until every worker that `workers` counts has ended or sleeps on `clock`.
inline void settleWorkers(ManualMainQueue& main, const ManualClock& clock,
                          const std::function<std::size_t()>& workers) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const std::size_t ran = main.drain();
        if (ran == 0 && clock.sleeperCount() >= workers()) return;
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the workers never settled";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Lets `duration` pass on `clock` in steps, running `settle` before and after each.
inline void passInSteps(ManualClock& clock, Clock::Duration duration, Clock::Duration step,
                        const std::function<void()>& settle) {
    for (Clock::Duration done{}; done < duration; done += step) {
        settle();
        clock.advance(step);
    }
    settle();
}

// Runs `main`'s jobs on this thread until `done` holds (for waits outside virtual time).
inline void runMainUntil(ManualMainQueue& main, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        main.drain();
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the condition never held";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace tolvex::test
