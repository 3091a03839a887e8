#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// What the assistant's last model request left for the interface to show.
struct AssistStatus {
    struct Ok {
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    // The provider refused for rate or quota reasons; its requests are refused until then.
    struct RateLimited {
        Clock::Instant until;
        friend bool operator==(const RateLimited&, const RateLimited&) = default;
    };
    // The last request failed otherwise; the error's description, at most 300 characters.
    struct Error {
        std::string message;
        friend bool operator==(const Error&, const Error&) = default;
    };

    std::variant<Ok, RateLimited, Error> value;

    static AssistStatus ok() { return {Ok{}}; }
    static AssistStatus rateLimited(Clock::Instant until) { return {RateLimited{until}}; }
    static AssistStatus error(std::string message) { return {Error{std::move(message)}}; }

    bool isOk() const { return std::holds_alternative<Ok>(value); }
    bool isRateLimited() const { return std::holds_alternative<RateLimited>(value); }
    bool isError() const { return std::holds_alternative<Error>(value); }

    friend bool operator==(const AssistStatus&, const AssistStatus&) = default;
};

// "ok", "rate limited until …" or "error \"…\"", for test failures.
std::ostream& operator<<(std::ostream& out, const AssistStatus& status);

namespace TextAssist {

// The longest wait a provider's message can impose, in seconds.
inline constexpr long long maxRetryDelaySeconds = 3600;

// The wait that a rate-limit message names ("retry in 12.3s", "retryDelay": "45s"), rounded up to whole seconds
// and at most maxRetryDelaySeconds; none when it names none.
std::optional<long long> retryDelaySeconds(std::string_view message);

// Whether a failure's message tells of a rate limit or a spent quota.
bool isRateLimitMessage(std::string_view message);

}  // namespace TextAssist

}  // namespace tolvex
