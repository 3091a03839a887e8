/*
 * Converts between word indices and the UTF-16 offsets of reader views, and stores and hashes
 * positions. Both conversions split the text again with BookText::words, so they agree only when
 * given the same paragraph text.
 */
#include "Books/Reader/BookPosition.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Books/BookJSON.hpp"
#include "Books/BookJSONMembers.hpp"
#include "Books/BookModel.hpp"
#include "Books/BookText.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

BookPosition BookPosition::at(std::int64_t paragraph, std::int64_t word) {
    return {paragraph, std::max<std::int64_t>(word, 0)};
}

// In "one two" the words end at 3 and 7: offset 2 gives word 0, while offset 3 is not below 3 and
// gives word 1.
std::int64_t BookPosition::wordAt(std::int64_t utf16Offset, std::string_view text) {
    const std::vector<BookWord> words = BookText::words(text);
    if (words.empty() || utf16Offset <= 0) return 0;
    std::size_t endByte = 0;
    std::int64_t end = 0;
    for (const BookWord& word : words) {
        // Measures only the piece since the previous word's end, so the text is gone through once
        // rather than again from the start for each word.
        end += static_cast<std::int64_t>(text::utf16Length(text.substr(endByte, word.range.upperBound - endByte)));
        endByte = word.range.upperBound;
        if (utf16Offset < end) return word.index;
    }
    return words.back().index;
}

std::int64_t BookPosition::utf16OffsetOf(std::int64_t word, std::string_view text) {
    const std::vector<BookWord> words = BookText::words(text);
    // Word 0 is left out so that a text without words gives 0 for it; word 1 of three spaces gives
    // 3.
    if (word >= static_cast<std::int64_t>(words.size()) && word >= 1)
        return static_cast<std::int64_t>(text::utf16Length(text));
    if (words.empty()) return 0;
    const std::size_t start = words[static_cast<std::size_t>(std::max<std::int64_t>(word, 0))].range.lowerBound;
    return static_cast<std::int64_t>(text::byteOffsetToUtf16Offset(text, start));
}

nlohmann::json toJson(const BookPosition& position) {
    return {{"paragraph", position.paragraph}, {"word", position.word}};
}

// Negative numbers pass through unchanged, unlike in `at`, so users of a stored position must
// bring it into range themselves.
BookPosition bookPositionFromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw BookDecodingError("a position is not an object");
    return {BookJSONMembers::integerOf(json, "paragraph"), BookJSONMembers::integerOf(json, "word")};
}

std::ostream& operator<<(std::ostream& out, const BookPosition& bookPosition) {
    return FieldPrinter(out)("paragraph", bookPosition.paragraph)("word", bookPosition.word).done();
}

}  // namespace tolvex

std::size_t std::hash<tolvex::BookPosition>::operator()(const tolvex::BookPosition& position) const noexcept {
    return tolvex::bookHashMix(std::hash<std::int64_t>{}(position.paragraph), std::hash<std::int64_t>{}(position.word));
}
