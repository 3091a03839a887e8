/*
 * Reads single code points from UTF-8 in either direction with ICU's macros, and answers character
 * properties from ICU's data.
 */
#include "Text/CodePoints.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace tolvex::text {

CodePoint codePointAt(std::string_view utf8, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    std::size_t next = offset;
    UChar32 value = 0;
    // The macro moves `next` past what it read, which gives the length.
    U8_NEXT_OR_FFFD(bytes, next, utf8.size(), value);
    return {static_cast<char32_t>(value), offset, next - offset};
}

CodePoint codePointBefore(std::string_view utf8, std::size_t offset) {
    // A code point is at most 4 bytes long, so a short window keeps the ICU macro's
    // 32-bit indices valid for texts of any size.
    std::size_t windowStart = offset - std::min<std::size_t>(offset, 4);
    const auto* window = reinterpret_cast<const uint8_t*>(utf8.data() + windowStart);
    auto at = static_cast<int32_t>(offset - windowStart);
    UChar32 value = 0;
    U8_PREV_OR_FFFD(window, 0, at, value);
    // With offset 10 the window starts at 6 and `at` is 4; a three-byte character moves it back to
    // 1, so the start is 7.
    std::size_t start = windowStart + static_cast<std::size_t>(at);
    return {static_cast<char32_t>(value), start, offset - start};
}

bool isLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }
bool isDigit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)); }
bool isNumber(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }
bool isWhitespace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

// The first range also takes in vertical tab and form feed.
bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

}  // namespace tolvex::text
