#include "Books/BookDuration.hpp"

#include <algorithm>
#include <cmath>

#include "Books/BookArithmetic.hpp"
#include "Books/BookTexts.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::BookDuration {

namespace {

// At least a minute, rounded half away from zero; a huge figure stays at the 64-bit bound.
std::int64_t atLeastAMinute(double seconds) { return std::max<std::int64_t>(BookArithmetic::rounded(seconds), 60); }

}  // namespace

double charactersPerSecond(std::string_view language) {
    const std::string code = text::lowercased(language).substr(0, 2);
    return code == "zh" || code == "ja" || code == "ko" ? 5.0 : 14.5;
}

std::int64_t estimateSeconds(const std::vector<BookParagraph>& paragraphs, std::int64_t bodyStartIndex,
                             std::string_view language) {
    if (paragraphs.empty()) return 0;
    const auto start =
        static_cast<std::size_t>(std::clamp<std::int64_t>(bodyStartIndex, 0, std::ssize(paragraphs) - 1));
    std::int64_t characters = 0;
    std::int64_t headings = 0;
    for (std::size_t at = start; at < paragraphs.size(); ++at) {
        characters += static_cast<std::int64_t>(text::graphemeCount(paragraphs[at].text));
        headings += paragraphs[at].isHeading;
    }
    if (characters == 0) return 0;
    const auto count = static_cast<double>(paragraphs.size() - start);
    return atLeastAMinute(static_cast<double>(headings) * 0.3 + count * 0.36 +
                          static_cast<double>(characters) / charactersPerSecond(language));
}

std::optional<std::int64_t> remainingSeconds(std::optional<std::int64_t> totalSeconds, double progress, double tempo) {
    if (!totalSeconds || *totalSeconds <= 0) return std::nullopt;
    double share = 1;
    if (progress >= 0) {
        share = 1 - progress;
        if (progress >= 1 || share <= 0.001) return 0;
    }
    const double speed = std::isnan(tempo) || tempo < 0.5 ? 0.5 : tempo;
    return atLeastAMinute(static_cast<double>(*totalSeconds) * share / speed);
}

std::string format(std::int64_t seconds) {
    if (seconds <= 0) return {};
    const std::int64_t minutes =
        std::max<std::int64_t>(BookArithmetic::rounded(static_cast<long double>(seconds) / 60.0L), 1);
    if (minutes < 60) return BookTexts::text("books.duration.minutes", {{"minutes", std::to_string(minutes)}});
    const std::string hours = std::to_string(minutes / 60);
    const std::int64_t rest = minutes % 60;
    if (rest == 0) return BookTexts::text("books.duration.hours", {{"hours", hours}});
    return BookTexts::text("books.duration.hoursMinutes", {{"hours", hours}, {"minutes", std::to_string(rest)}});
}

}  // namespace tolvex::BookDuration
