#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/Reader/BookPosition.hpp"

namespace tolvex {

// One place a search found: the word where the match starts, the match in the book's own spelling and a short
// context on either side for a result list.
struct BookSearchHit {
    BookPosition position;
    std::string before;  // may begin with "…"
    std::string match;
    std::string after;  // may end with "…"

    friend bool operator==(const BookSearchHit&, const BookSearchHit&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookSearchHit& bookSearchHit);

// Full-text search over a book's paragraphs, letter case and accents aside in every script. Nothing is indexed:
// every search folds and scans the paragraphs afresh, in time linear in the text it reads.
namespace BookSearch {

// The usual cap on the hits of one search.
inline constexpr std::int64_t limit = 300;

struct Result {
    std::vector<BookSearchHit> hits;  // in book order, never overlapping within a paragraph
    bool more = false;                // a further match lies beyond the limit

    friend bool operator==(const Result&, const Result&) = default;
};

// The query is trimmed; one of fewer than 2 characters finds nothing, unless it is a Chinese or Japanese letter. A
// match that starts or ends inside the folded form of a character ("sa" in "ßa") takes the whole character. A negative
// limit is never reached.
Result find(std::string_view query, const std::vector<BookParagraph>& paragraphs, std::int64_t maxHits);

// The context that ends at byte `end` of the text (moved back to a character start): up to 40 characters, from a
// word start with "…" before when the text begins earlier.
std::string aroundUpTo(std::string_view text, std::size_t end);
// The context that starts at byte `start` (moved back to a character start): up to 70 characters, to a word end with
// "…" after when the text goes on.
std::string aroundFrom(std::string_view text, std::size_t start);

}  // namespace BookSearch

}  // namespace tolvex

template <>
struct std::hash<tolvex::BookSearchHit> {
    std::size_t operator()(const tolvex::BookSearchHit& hit) const noexcept;
};
