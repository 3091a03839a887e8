#pragma once

#include <cstdint>
#include <vector>

// The order in which a reader has a book's units translated (what a unit is, the caller decides).
namespace tolvex::BookReadingTranslation {

inline constexpr std::int64_t pagesAhead = 3;  // screens translated ahead of the one shown

// The visible units `first` to `last` (either order, clamped to 0 to count − 1), then the headings in the book
// not yet listed, then up to `pagesAhead` (at least 1) screens ahead and one screen behind, nearest first; every
// unit once. The caller bounds the screen: the result holds up to (pagesAhead + 2) screens and the headings.
std::vector<std::int64_t> order(std::int64_t first, std::int64_t last, std::int64_t count, std::int64_t pagesAhead,
                                const std::vector<std::int64_t>& headings);

}  // namespace tolvex::BookReadingTranslation
