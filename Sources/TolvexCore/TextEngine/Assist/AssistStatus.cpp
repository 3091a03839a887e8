/*
 * Reads the wait and the kind of failure out of a provider's message text, and prints a status as
 * text. AssistRequests::fail() asks isRateLimitMessage() first and retryDelaySeconds() only for
 * messages that pass it.
 */
#include "TextEngine/Assist/AssistStatus.hpp"

#include <charconv>
#include <cmath>
#include <ostream>

#include "Text/FieldPrinter.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::TextAssist {

std::optional<long long> retryDelaySeconds(std::string_view message) {
    static const text::Regex delay =
        JSCompat::regex(R"(retry(?:Delay)?["'\s:]*(?:in\s*)?["']?(\d+(?:\.\d+)?)\s*s)", true);
    static const text::Regex notNumber = JSCompat::regex(R"([^\d.])");
    const auto match = delay.firstMatch(message);
    if (!match) return std::nullopt;
    // Strips the whole match, not just its captured number: "retry in 12.3s" leaves "12.3", as the
    // pattern allows no other digit or dot.
    const std::string number = notNumber.replaceAll(match->text(), "");
    double seconds = 0;
    const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    if (failure != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds)) return std::nullopt;
    // The cap comes before the cast, so a huge value still fits the integer: 12.3 gives 13 and
    // 7200 gives 3600.
    return static_cast<long long>(std::ceil(std::min(seconds, static_cast<double>(maxRetryDelaySeconds))));
}

bool isRateLimitMessage(std::string_view message) {
    // The word boundaries keep 429 from matching inside a longer number such as 14290.
    static const text::Regex rateLimit = JSCompat::regex(R"(\b429\b|quota|rate.?limit|RESOURCE_EXHAUSTED)", true);
    return rateLimit.search(message);
}

}  // namespace tolvex::TextAssist

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const AssistStatus& status) {
    if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value)) {
        out << "rate limited until ";
        printValue(out, limited->until);
        return out;
    }
    if (const auto* error = std::get_if<AssistStatus::Error>(&status.value)) {
        out << "error ";
        printValue(out, error->message);
        return out;
    }
    return out << "ok";
}

}  // namespace tolvex
