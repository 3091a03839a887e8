#include "State/SettingsRetry.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tolvex {

SettingsRetry::SettingsRetry(Attempt attempt, QObject* parent) : QObject(parent), attempt_(std::move(attempt)) {
    timer_.setSingleShot(true);
    // The attempt tells failed() or succeeded() itself, through the save it makes.
    connect(&timer_, &QTimer::timeout, this, [this] { attempt_(); });
}

void SettingsRetry::failed() {
    ++failures_;
    if (timer_.isActive()) return;
    timer_.start(wait());
}

void SettingsRetry::succeeded() {
    failures_ = 0;
    timer_.stop();
}

std::chrono::milliseconds SettingsRetry::wait() const {
    // Doubling stops at the longest wait long before the count could overflow the shift.
    const int doublings = std::clamp(failures_ - 1, 0, 16);
    return std::min(longestWait, firstWait * (std::int64_t(1) << doublings));
}

}  // namespace tolvex
