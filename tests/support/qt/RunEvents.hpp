#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>
#include <thread>

#include "Concurrency/ManualMainQueue.hpp"

namespace tolvex::test {

// Runs the event loop for about `time`, and `turn` (a manual main queue's drain, say) at each round, as an idle
// window would: pending layouts, paints and timers all get their turn.
inline void runEventsFor(std::chrono::milliseconds time, const std::function<void()>& turn = {}) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        if (turn) turn();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The event loop for about `time`, with the queue's jobs one at a time between its events, as the app's queue runs
// each job as an event of its own.
inline void runEventsFor(std::chrono::milliseconds time, ManualMainQueue& queue) {
    runEventsFor(time, [&] { queue.runOne(); });
}

}  // namespace tolvex::test
