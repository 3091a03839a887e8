/*
 * Checks how the words of a failure message are read, first for a waiting time and then for signs
 * of a rate limit, and how the resulting status values compare.
 */
#include <gtest/gtest.h>

#include "TextEngine/Assist/AssistStatus.hpp"

namespace tolvex {
namespace {

TEST(AssistStatus, RetryDelaysAreReadRoundedUpAndCapped) {
    struct Case {
        std::string message;
        std::optional<long long> seconds;
    };
    // Fractions are rounded up, so 12.3 gives 13 and 0.1 gives 1, never a wait of zero. The limit
    // of 3600 also holds for 3600.2, which rounding alone would make 3601. "30 minutes" gives
    // nullopt, because reading its number as seconds would be far too short.
    for (const auto& [message, seconds] : {
             Case{"Resource exhausted. Please retry in 12.3s.", 13},
             Case{R"({"error": {"details": [{"retryDelay": "45s"}]}})", 45},
             Case{"retryDelay: 45s", 45},
             Case{"RETRY IN 7200 S", 3600},
             Case{"retry in 3600.2s", 3600},
             Case{"retry: 0.1s", 1},
             Case{"429 Too Many Requests", std::nullopt},
             Case{"retry after 30s", std::nullopt},  // "after" is not a form the pattern reads
             Case{"retry in 30 minutes", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(TextAssist::retryDelaySeconds(message), seconds) << message;
    }
}

TEST(AssistStatus, RateLimitMessagesAreToldByTheirWords) {
    struct Case {
        std::string message;
        bool limited;
    };
    // The digits 429 count only as a number of their own: "14290" and "4290" contain them and
    // don't match. The words match in any case, and "rate" and "limit" may be joined, spaced or
    // hyphenated.
    for (const auto& [message, limited] : {
             Case{"429 Too Many Requests", true},
             Case{"HTTP (429)", true},
             Case{"Quota exceeded", true},
             Case{"RATE LIMIT", true},
             Case{"rate-limited", true},
             Case{"ratelimit", true},
             Case{"RESOURCE_EXHAUSTED", true},
             Case{"14290 rows", false},
             Case{"error 4290", false},
             Case{"Server error (500)", false},
             Case{"Превышена квота", false},
         }) {
        EXPECT_EQ(TextAssist::isRateLimitMessage(message), limited) << message;
    }
}

TEST(AssistStatus, EqualWhenTheSameCaseWithEqualPayloads) {
    const Clock::Instant at{std::chrono::hours(1)};
    EXPECT_EQ(AssistStatus::ok(), AssistStatus::ok());
    EXPECT_EQ(AssistStatus::rateLimited(at), AssistStatus::rateLimited(at));
    EXPECT_NE(AssistStatus::rateLimited(at), AssistStatus::rateLimited(at + std::chrono::seconds(1)));
    EXPECT_NE(AssistStatus::error("a"), AssistStatus::error("b"));
    // An error with an empty message is still an error, so the case is compared as well as the
    // payload.
    EXPECT_NE(AssistStatus::error(""), AssistStatus::ok());
}

}  // namespace
}  // namespace tolvex
