#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Processes/ServerPort.hpp"

namespace tolvex::test {

// Stands in for a server manager's port check: each call waits, up to `patience`, until `expected` calls have
// arrived, then runs the real check. When the manager runs its checks one after another (under its lock), the
// first call gives up waiting, so fewer calls than expected meet.
class CheckMeeting {
public:
    explicit CheckMeeting(int expected, std::chrono::milliseconds patience = std::chrono::seconds(5))
        : expected_(expected), patience_(patience) {}

    ServerPort::Check check() {
        return [this](int port, const platform::Process& process) {
            {
                std::unique_lock lock(mutex_);
                ++arrived_;
                arrivedChanged_.notify_all();
                if (arrivedChanged_.wait_for(lock, patience_, [&] { return arrived_ >= expected_; })) ++met_;
            }
            return ServerPort::stillServes(port, process);
        };
    }

    int met() const {
        std::lock_guard lock(mutex_);
        return met_;
    }

private:
    const int expected_;
    const std::chrono::milliseconds patience_;
    mutable std::mutex mutex_;
    std::condition_variable arrivedChanged_;
    int arrived_ = 0;
    int met_ = 0;
};

}  // namespace tolvex::test
