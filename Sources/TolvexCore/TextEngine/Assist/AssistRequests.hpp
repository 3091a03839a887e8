#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Concurrency/Clock.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "TextEngine/Assist/AssistStatus.hpp"

namespace tolvex {

// What every request of the assistant shares: a cooldown per provider id after a rate limit, one visible status
// with a change callback, and a count of refused or failed requests. A failed request gives no answer and shows
// only in status() and failures(); a CancellationError passes through only when the request's own stop token was
// stopped. Any thread may call at any time; no lock is held across a request or a callback.
class AssistRequests {
public:
    using StatusCallback = std::function<void(const AssistStatus&)>;
    using Request = std::function<std::string()>;

    // `clock` times cooldowns and the status reset after them; it must outlive the requests.
    explicit AssistRequests(Clock& clock);
    AssistRequests(const AssistRequests&) = delete;
    AssistRequests& operator=(const AssistRequests&) = delete;

    AssistStatus status() const;
    std::int64_t failures() const;  // refused and failed requests so far; only grows

    // Called with the new status on every real change, on the thread that changed it, after the lock is released.
    void setOnStatusChange(StatusCallback callback);

    // Turns an `error` status into `ok` (the model choice changed); any other status stays.
    void clearError();

    // Runs `request` unless the provider is cooling down; on failure counts it and sets the status.
    std::optional<std::string> guarded(const std::string& provider, const Request& request, std::stop_token stop);

private:
    void fail(const std::string& provider, std::string_view message);
    void endCooldown();
    // Turns a status of the kind that `is` tells into `ok` and reports the change; any other status stays.
    void returnToOk(bool (AssistStatus::*is)() const);
    void setStatus(const AssistStatus& status);

    Clock& clock_;
    mutable std::mutex lock_;
    std::map<std::string, Clock::Instant> cooldownUntil_;  // entries are overwritten, never removed
    AssistStatus status_ = AssistStatus::ok();
    std::int64_t failures_ = 0;
    StatusCallback onStatusChange_;

    SerialQueue queue_;  // the status resets after cooldowns; last, so its jobs end before the fields they use
};

}  // namespace tolvex
