#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookModel.hpp"

namespace tolvex::BookDuration {

// How fast a text of the language is read aloud: 5 characters a second for Chinese, Japanese and Korean, else 14.5.
double charactersPerSecond(std::string_view language);

// Seconds to read the body (from `bodyStartIndex`), with pauses at paragraphs and headings; at least a minute for
// any text, 0 for none.
std::int64_t estimateSeconds(const std::vector<BookParagraph>& paragraphs, std::int64_t bodyStartIndex,
                             std::string_view language);

// Seconds left at `progress` (0 to 1) read at `tempo` (1 = normal speed, at least 0.5); none without a total.
std::optional<std::int64_t> remainingSeconds(std::optional<std::int64_t> totalSeconds, double progress, double tempo);

// "~5 min", "~1 h", "~1 h 31 min" in the interface language (BookTexts); empty for no time.
std::string format(std::int64_t seconds);

}  // namespace tolvex::BookDuration
