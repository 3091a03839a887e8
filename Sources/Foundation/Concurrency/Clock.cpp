#include "Concurrency/Clock.hpp"

#include <condition_variable>
#include <mutex>

#include "Concurrency/Errors.hpp"

namespace tolvex {

namespace {

class RealClock final : public Clock {
public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
    Date date() const override { return std::chrono::system_clock::now(); }

    bool waitUntil(Instant deadline, std::stop_token stop) override {
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        std::unique_lock lock(mutex);
        wakeUp.wait_until(lock, stop, deadline, [] { return false; });
        return !stop.stop_requested();
    }
};

}  // namespace

void Clock::sleepUntil(Instant deadline, std::stop_token stop) {
    if (!waitUntil(deadline, std::move(stop))) throw CancellationError();
}

void Clock::sleepFor(Duration duration, std::stop_token stop) { sleepUntil(now() + duration, std::move(stop)); }

Clock& Clock::real() {
    static RealClock clock;
    return clock;
}

}  // namespace tolvex
