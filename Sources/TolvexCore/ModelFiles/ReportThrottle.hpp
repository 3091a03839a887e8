#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// Limits a model-file manager's status reports to one every 0.2 seconds: a progress report that comes sooner after
// the last report is dropped, a forced one (a download's start and end, a deletion) always goes out. Thread-safe.
class ReportThrottle {
public:
    static constexpr auto interval = std::chrono::milliseconds(200);

    // `clock` must outlive the throttle.
    explicit ReportThrottle(Clock& clock) : clock_(clock) {}

    // Whether a report goes out now; one that does counts as the last report.
    bool admits(bool force);

private:
    Clock& clock_;
    std::mutex lock_;
    std::optional<Clock::Instant> last_;  // guarded by lock_; none: the distant past
};

}  // namespace tolvex
