#include "Concurrency/ManualClock.hpp"

#include <algorithm>
#include <stdexcept>

namespace tolvex {

ManualClock::ManualClock(Date date) : now_(std::chrono::hours(24)), date_(date) {}

Clock::Instant ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Clock::Date ManualClock::date() const {
    std::lock_guard lock(mutex_);
    return date_;
}

bool ManualClock::waitUntil(Instant deadline, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    auto self = sleepers_.insert(sleepers_.end(), Sleeper{deadline, stop});
    sleepersChanged_.notify_all();
    timeMoved_.wait(lock, stop, [&] { return now_ >= deadline; });
    sleepers_.erase(self);
    return !stop.stop_requested();
}

void ManualClock::advance(Duration duration) {
    if (duration < Duration::zero()) throw std::invalid_argument("ManualClock cannot go back in time");
    {
        std::lock_guard lock(mutex_);
        now_ += duration;
        date_ += std::chrono::duration_cast<Date::duration>(duration);
    }
    timeMoved_.notify_all();
}

void ManualClock::setDate(Date date) {
    std::lock_guard lock(mutex_);
    date_ = date;
}

std::size_t ManualClock::sleeperCount() const {
    std::lock_guard lock(mutex_);
    return countSleepers();
}

void ManualClock::waitForSleepers(std::size_t count) const {
    std::unique_lock lock(mutex_);
    sleepersChanged_.wait(lock, [&] { return countSleepers() >= count; });
}

std::size_t ManualClock::countSleepers() const {
    return static_cast<std::size_t>(std::count_if(sleepers_.begin(), sleepers_.end(), [&](const Sleeper& sleeper) {
        return sleeper.deadline > now_ && !sleeper.stop.stop_requested();
    }));
}

}  // namespace tolvex
