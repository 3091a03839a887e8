#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <stop_token>

#include "Concurrency/MainQueue.hpp"

namespace tolvex {

// A main queue run by hand: jobs wait until the owning thread drains them. For tests and programs without Qt.
class ManualMainQueue final : public MainQueue {
public:
    void post(std::function<void()> job) override;

    // Runs queued jobs on the calling thread, including those posted meanwhile, until none is left; answers how
    // many ran.
    std::size_t drain();

    // Runs the first queued job, if there is one, on the calling thread; answers whether one ran. A test that runs an
    // event loop as well runs the jobs one at a time between its events, as the app's queue does.
    bool runOne();

    // Runs jobs on the calling thread as they are posted, until `done()` answers true or stop is requested;
    // answers done(). `done` is checked first and after each job, so what it reads must change on this queue.
    bool runUntil(const std::function<bool()>& done, std::stop_token stop = {});

private:
    std::function<void()> popFront();  // requires mutex_ and a job

    std::mutex mutex_;
    std::condition_variable_any posted_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace tolvex
