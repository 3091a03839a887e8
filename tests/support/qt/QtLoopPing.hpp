#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace tolvex::test {

// Posts a job to the Qt event loop of the main thread every 10 ms from its own thread and keeps the longest time one
// waited to run: what a click, a repaint or a screen reader's question would wait while the main thread is busy. The
// test runs the event loop (or drains it) as it goes; a job still queued when the ping goes runs harmlessly later.
class QtLoopPing {
public:
    using Duration = std::chrono::steady_clock::duration;

    QtLoopPing()
        : thread_([longest = longest_](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(),
                      [longest, posted = std::chrono::steady_clock::now()] {
                          *longest = std::max(longest->load(), std::chrono::steady_clock::now() - posted);
                      },
                      Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the pace, not a wait for anything
              }
          }) {}

    // Runs what is queued first, so that a job posted during the last busy stretch counts.
    Duration longestWait() {
        QCoreApplication::processEvents();
        return *longest_;
    }

private:
    std::shared_ptr<std::atomic<Duration>> longest_ = std::make_shared<std::atomic<Duration>>(Duration{});
    std::jthread thread_;
};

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

}  // namespace tolvex::test
