#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace tolvex {

// A place in a book: a paragraph of its list and a word of that paragraph, as BookText::words counts words. Also
// the anchor of search hits. Offsets here count UTF-16 units of the paragraph's text, as reader views do.
struct BookPosition {
    std::int64_t paragraph = 0;
    std::int64_t word = 0;

    // Keeps the paragraph as given and raises a negative word to 0.
    static BookPosition at(std::int64_t paragraph, std::int64_t word);

    // The word whose end lies past `utf16Offset`: whitespace between words belongs to the word after it, and an
    // offset at or past the last word's end gives the last word; 0 without words or for an offset of 0 or less.
    static std::int64_t wordAt(std::int64_t utf16Offset, std::string_view text);
    // Where word `word` starts (a word below 1 gives the first word's start); the text's length past the last.
    static std::int64_t utf16OffsetOf(std::int64_t word, std::string_view text);

    // Book order: by paragraph, then by word.
    friend auto operator<=>(const BookPosition&, const BookPosition&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookPosition& bookPosition);

// The stored form: {"paragraph": integer, "word": integer}, both required, other members ignored, values kept as
// read. The reader throws BookDecodingError.
nlohmann::json toJson(const BookPosition& position);
BookPosition bookPositionFromJson(const nlohmann::json& json);

}  // namespace tolvex

template <>
struct std::hash<tolvex::BookPosition> {
    std::size_t operator()(const tolvex::BookPosition& position) const noexcept;
};
