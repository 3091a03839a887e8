#include "Concurrency/ManualMainQueue.hpp"

#include <utility>

namespace tolvex {

void ManualMainQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    posted_.notify_all();
}

std::size_t ManualMainQueue::drain() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty()) return ran;
            job = popFront();
        }
        job();
        ++ran;
    }
}

bool ManualMainQueue::runOne() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return false;
        job = popFront();
    }
    job();
    return true;
}

bool ManualMainQueue::runUntil(const std::function<bool()>& done, std::stop_token stop) {
    while (!done()) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            if (!posted_.wait(lock, stop, [&] { return !jobs_.empty(); })) return done();
            job = popFront();
        }
        job();
    }
    return true;
}

std::function<void()> ManualMainQueue::popFront() {
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

}  // namespace tolvex
