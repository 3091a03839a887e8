#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Concurrency/MainQueue.hpp"

namespace tolvex::test {

// Posts a job to the main queue every 10 ms from its own thread and keeps the longest time one waited to run. A job
// still queued when the ping goes runs harmlessly later.
class MainQueuePing {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit MainQueuePing(MainQueue& main)
        : thread_([longest = longest_, &main](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  main.post([longest, posted = std::chrono::steady_clock::now()] {
                      *longest = std::max(longest->load(), std::chrono::steady_clock::now() - posted);
                  });
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the pace, not a wait for anything
              }
          }) {}

    Duration longestWait() const { return *longest_; }

private:
    std::shared_ptr<std::atomic<Duration>> longest_ = std::make_shared<std::atomic<Duration>>(Duration{});
    std::jthread thread_;
};

}  // namespace tolvex::test
