#include "Concurrency/OneAtATime.hpp"

#include <algorithm>

namespace tolvex {

bool OneAtATime::isBusy() const {
    const std::lock_guard lock(mutex_);
    return busy_;
}

std::size_t OneAtATime::waitingCount() const {
    const std::lock_guard lock(mutex_);
    return waiting_.size();
}

void OneAtATime::enter(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    waiting_.push_back(ticket);
    turnChanged_.wait(lock, stop, [&] { return !busy_ && waiting_.front() == ticket; });
    // A stopped caller never starts its operation, even when its turn came at the same moment.
    if (stop.stop_requested()) {
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
        // The caller behind may be first now.
        turnChanged_.notify_all();
        throw CancellationError();
    }
    waiting_.pop_front();
    busy_ = true;
}

void OneAtATime::leave() {
    {
        const std::lock_guard lock(mutex_);
        busy_ = false;
    }
    turnChanged_.notify_all();
}

}  // namespace tolvex
