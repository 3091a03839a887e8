#pragma once

#include <QCoreApplication>

#include <chrono>
#include <future>
#include <thread>

#include "support/DesktopFixture.hpp"

namespace tolvex::test {

// The run's desktop; its environment is the test process's.
DesktopFixture& desktop();

// Runs `work` on a worker while the main thread serves Qt's event loop, as the app's does, and returns its value.
template <class F>
auto served(F work) -> decltype(work()) {
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    std::thread worker(std::move(task));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return result.get();
}

// Serves the event loop for a while.
inline void serveFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Serves the event loop until `condition` holds, at most `limit`.
template <class F>
bool servedUntil(F condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace tolvex::test
