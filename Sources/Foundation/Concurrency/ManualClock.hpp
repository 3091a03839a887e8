#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// A clock for tests: time stands still until advance() moves it, so a one-hour sleep ends the moment a test
// advances by an hour. Threads that sleep on it run concurrently once woken; a test that needs to know that they
// have gone back to sleep (or started sleeping at all) waits with waitForSleepers().
class ManualClock final : public Clock {
public:
    // Monotonic time starts a day after the steady clock's epoch, so a default Instant{} lies in the past.
    explicit ManualClock(Date date = std::chrono::sys_days{std::chrono::year{2025} / 1 / 1});

    Instant now() const override;
    Date date() const override;
    bool waitUntil(Instant deadline, std::stop_token stop) override;

    // Moves monotonic time and the date forward by `duration` (not negative) and wakes every sleeper whose
    // deadline has been reached.
    void advance(Duration duration);

    // Sets the wall clock alone, as when the user changes the system date; monotonic time does not move.
    void setDate(Date date);

    // Threads waiting on this clock for a deadline still ahead and not asked to stop.
    std::size_t sleeperCount() const;

    // Blocks until sleeperCount() >= count.
    void waitForSleepers(std::size_t count) const;

private:
    struct Sleeper {
        Instant deadline;
        std::stop_token stop;
    };

    std::size_t countSleepers() const;  // requires mutex_

    mutable std::mutex mutex_;
    std::condition_variable_any timeMoved_;
    mutable std::condition_variable sleepersChanged_;
    Instant now_;
    Date date_;
    std::list<Sleeper> sleepers_;
};

}  // namespace tolvex
