#pragma once

#include <cstdint>

#include "Books/BookParseError.hpp"
#include "Books/BookStructure.hpp"

namespace tolvex::BookParsers {

// The text one reading has accepted so far, in UTF-16 code units, against the most a book may hold. Every piece
// of text is counted right after it is accepted; the first that takes the count past the limit ends the reading.
struct TextBudget {
    explicit TextBudget(std::int64_t limit = BookStructure::maxCharacters) : limit(limit) {}

    // Counts `units` more; throws tooLarge once more than `limit` have been accepted (exactly `limit` passes).
    void add(std::int64_t units) {
        used += units;
        if (used > limit) throw BookParseError::tooLarge(std::string(BookMessages::tooLarge));
    }

    std::int64_t used = 0;
    std::int64_t limit;
};

}  // namespace tolvex::BookParsers
