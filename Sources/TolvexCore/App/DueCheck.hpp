#pragma once

#include <chrono>
#include <optional>

namespace tolvex {

// Lets a periodic job run at most once every `every` seconds. A plain value, owned by its
// job and not shared between threads.
struct DueCheck {
    using TimePoint = std::chrono::system_clock::time_point;

    double every = 0;               // seconds between two runs, at least
    std::optional<TimePoint> last;  // when the job last ran; absent: never

    explicit DueCheck(double every, std::optional<TimePoint> last = std::nullopt) : every(every), last(last) {}

    // Due when it never ran, when `every` seconds have passed, or when the clock was set back.
    bool isDue(TimePoint at) const;

    // When due, records `at` as the last run and answers true; else changes nothing.
    bool take(TimePoint at);
};

}  // namespace tolvex
