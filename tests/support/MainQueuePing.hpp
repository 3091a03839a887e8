#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Concurrency/MainQueue.hpp"
#include "support/ThreadTime.hpp"

namespace tolvex::test {

// Posts a job to the main queue every 10 ms from its own thread and keeps the longest time one waited to run, and
// the most processor time the main thread spent between two of them. The wait is what a user feels, but on a busy
// machine it also holds the time the thread was not given a processor; the processor time counts only the thread's
// own work, so a long job on the main thread shows there however loaded the machine is. A job still queued when the
// ping goes runs harmlessly later. Made on the main thread, whose processor time counts from then.
class MainQueuePing {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit MainQueuePing(MainQueue& main)
        : times_(std::make_shared<Times>(threadTime())), thread_([times = times_, &main](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  main.post([times, posted = std::chrono::steady_clock::now()] {
                      times->longestWait =
                          std::max(times->longestWait.load(), std::chrono::steady_clock::now() - posted);
                      const auto used = threadTime();
                      times->longestBusy = std::max(times->longestBusy.load(), used - times->lastUsed.exchange(used));
                  });
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the pace, not a wait for anything
              }
          }) {}

    Duration longestWait() const { return times_->longestWait; }
    // The most processor time the main thread used between two pings it answered.
    Duration longestBusy() const { return times_->longestBusy; }

private:
    struct Times {
        explicit Times(Duration used) : lastUsed(used) {}
        std::atomic<Duration> longestWait{};
        std::atomic<Duration> longestBusy{};
        std::atomic<Duration> lastUsed;  // the main thread's processor time at the last ping
    };

    std::shared_ptr<Times> times_;
    std::jthread thread_;
};

}  // namespace tolvex::test
