#pragma once

#include <cstddef>
#include <string_view>

namespace tolvex::text {

// One Unicode scalar value of UTF-8 text and where it lies. An ill-formed byte sequence (its longest
// valid-looking prefix, at least one byte) reads as U+FFFD, so walking a text always ends.
struct CodePoint {
    char32_t value = 0;
    std::size_t offset = 0;  // byte offset of its first byte
    std::size_t length = 0;  // bytes, 1 to 4
};

// The code point that starts at byte `offset`; `offset` must be less than the text's size.
CodePoint codePointAt(std::string_view utf8, std::size_t offset);

// The code point that ends at byte `offset`; `offset` must be greater than 0 and at most the size.
CodePoint codePointBefore(std::string_view utf8, std::size_t offset);

// Calls `visit(CodePoint)` for every code point, front to back.
template <typename Visitor>
void forEachCodePoint(std::string_view utf8, Visitor&& visit) {
    for (std::size_t at = 0; at < utf8.size();) {
        CodePoint point = codePointAt(utf8, at);
        at += point.length;
        visit(point);
    }
}

// Properties by the Unicode character database.
bool isLetter(char32_t c);      // general category L
bool isDigit(char32_t c);       // decimal digit (Nd), any script
bool isNumber(char32_t c);      // general category N (digits, letter numbers, other numbers)
bool isWhitespace(char32_t c);  // White_Space: spaces, tabs, line breaks, U+00A0, U+3000 and the like
bool isNewline(char32_t c);     // U+000A to U+000D, U+0085, U+2028, U+2029

}  // namespace tolvex::text
