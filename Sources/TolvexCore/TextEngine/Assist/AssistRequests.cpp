/*
 * Passes each request through guarded(), which checks the provider's cooldown, runs the request
 * with the lock released and turns any failure it keeps into a call to fail(). fail() goes by the
 * message text alone: a rate limit starts a cooldown and queues a later status reset, and anything
 * else becomes an error status. setStatus() and returnToOk() copy the callback under the lock and
 * call it after release, so a callback may call back into this object.
 */
#include "TextEngine/Assist/AssistRequests.hpp"

#include "Concurrency/Errors.hpp"
#include "Text/Graphemes.hpp"
#include "TextEngine/TextAssist.hpp"

namespace tolvex {

namespace {

// The cooldown after a rate limit whose message names no wait.
constexpr long long defaultCooldownSeconds = 60;
constexpr std::size_t statusMessageCharacters = 300;

}  // namespace

AssistRequests::AssistRequests(Clock& clock) : clock_(clock), queue_(clock) {}

AssistStatus AssistRequests::status() const {
    const std::lock_guard held(lock_);
    return status_;
}

std::int64_t AssistRequests::failures() const {
    const std::lock_guard held(lock_);
    return failures_;
}

void AssistRequests::setOnStatusChange(StatusCallback callback) {
    const std::lock_guard held(lock_);
    onStatusChange_ = std::move(callback);
}

void AssistRequests::clearError() { returnToOk(&AssistStatus::isError); }

// Tests and resets under one hold of the lock, so a status that another thread sets in between is
// not overwritten.
void AssistRequests::returnToOk(bool (AssistStatus::*is)() const) {
    StatusCallback callback;
    {
        const std::lock_guard held(lock_);
        if (!(status_.*is)()) return;
        status_ = AssistStatus::ok();
        callback = onStatusChange_;
    }
    if (callback) callback(AssistStatus::ok());
}

std::optional<std::string> AssistRequests::guarded(const std::string& provider, const Request& request,
                                                   std::stop_token stop) {
    {
        const std::lock_guard held(lock_);
        const auto until = cooldownUntil_.find(provider);
        // The refusal counts as a failure but leaves the status alone; from the stored instant on,
        // requests pass again.
        if (until != cooldownUntil_.end() && clock_.now() < until->second) {
            ++failures_;
            return std::nullopt;
        }
    }
    std::string answer;
    try {
        answer = request();
    } catch (const CancellationError& error) {
        if (stop.stop_requested()) throw;
        fail(provider, error.what());  // work the caller did not stop is a failure like any other
        return std::nullopt;
    } catch (const std::exception& error) {
        fail(provider, error.what());
        return std::nullopt;
    } catch (...) {
        fail(provider, "unknown error");
        return std::nullopt;
    }
    setStatus(AssistStatus::ok());
    return answer;
}

void AssistRequests::fail(const std::string& provider, std::string_view message) {
    {
        const std::lock_guard held(lock_);
        ++failures_;
    }
    if (!TextAssist::isRateLimitMessage(message)) {
        setStatus(AssistStatus::error(text::graphemePrefix(message, statusMessageCharacters)));
        return;
    }
    // "429, retry in 12.3s" gives a wait of 13 seconds, a plain "quota exceeded" gives 60.
    const std::chrono::seconds wait(TextAssist::retryDelaySeconds(message).value_or(defaultCooldownSeconds));
    const Clock::Instant until = clock_.now() + wait;
    {
        // Stored before the status is announced, so a callback that reacts to the rate limit
        // already finds the cooldown in place.
        const std::lock_guard held(lock_);
        cooldownUntil_[provider] = until;
    }
    setStatus(AssistStatus::rateLimited(until));
    queue_.asyncAfter(wait, [this] { endCooldown(); });
}

// Runs when one run's wait is over. A later, longer cooldown may have replaced the status meanwhile: the status
// still shows `ok`, while that cooldown goes on refusing requests until its time.
void AssistRequests::endCooldown() { returnToOk(&AssistStatus::isRateLimited); }

void AssistRequests::setStatus(const AssistStatus& status) {
    StatusCallback callback;
    {
        const std::lock_guard held(lock_);
        // A row of successes reports `ok` once, while two rate limits with different end times are
        // different statuses and both report.
        if (status_ == status) return;
        status_ = status;
        callback = onStatusChange_;
    }
    if (callback) callback(status);
}

}  // namespace tolvex
