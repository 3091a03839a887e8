#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tolvex::test {

// The longest a test lets the main thread keep the app waiting. The app's own goal is 50 ms, which the benchmarks
// measure; a test shares the machine with others (CI may run it on two busy cores), so it allows three times that,
// still far below the seconds a view took when it laid out or scanned the whole of a long text.
inline constexpr std::chrono::milliseconds answeringBound{150};

// From its own thread, posts a job to the Qt event loop every 10 ms and keeps the longest time one waited to run:
// how long the main thread, in the loop or in work a test runs on it, kept the app from answering. A job still
// queued when the ping goes runs harmlessly later.
class EventLoopPing {
public:
    using Duration = std::chrono::steady_clock::duration;

    EventLoopPing()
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

    // The longest wait so far, once the jobs already posted have run.
    Duration longestWait() const {
        QCoreApplication::processEvents();
        return *longest_;
    }

private:
    std::shared_ptr<std::atomic<Duration>> longest_ = std::make_shared<std::atomic<Duration>>(Duration{});
    std::jthread thread_;
};

}  // namespace tolvex::test
