#pragma once

#include <chrono>
#include <thread>

#include "Concurrency/ManualClock.hpp"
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

}  // namespace tolvex::test
