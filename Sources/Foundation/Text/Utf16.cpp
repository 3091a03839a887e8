/*
 * Converts between UTF-8 and UTF-16 and maps positions from one to the other by walking code
 * points and counting one unit for each, or two above U+FFFF. The single-position functions walk
 * from the start of the text on every call, while toUtf16WithOffsets records a table in one pass
 * for callers with many positions to map.
 */
#include "Text/Utf16.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "Text/CodePoints.hpp"

namespace tolvex::text {

namespace {

std::size_t unitsOf(char32_t c) { return c > 0xFFFF ? 2 : 1; }

void appendUtf16(std::u16string& out, char32_t c) {
    if (c > 0xFFFF) {
        out.push_back(U16_LEAD(c));
        out.push_back(U16_TRAIL(c));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    forEachCodePoint(utf8, [&](CodePoint point) { units += unitsOf(point.value); });
    return units;
}

std::size_t utf16OffsetToByteOffset(std::string_view utf8, std::size_t utf16Offset) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        CodePoint point = codePointAt(utf8, at);
        units += unitsOf(point.value);
        // The code point whose units first reach past the offset holds it. In "a", U+1F600, "b",
        // offset 2 is inside the pair: the count goes from 1 to 3, and byte 1 is returned.
        if (units > utf16Offset) return at;
        at += point.length;
    }
    return utf8.size();
}

std::size_t byteOffsetToUtf16Offset(std::string_view utf8, std::size_t byteOffset) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        CodePoint point = codePointAt(utf8, at);
        at += point.length;
        // A code point counts only when all its bytes lie before the offset, so byte 1 of a
        // two-byte letter gives 0 units.
        if (at > byteOffset) break;
        units += unitsOf(point.value);
    }
    return units;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any text, since no code point has more UTF-16 units than UTF-8 bytes.
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](CodePoint point) { appendUtf16(out, point.value); });
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size();) {
        UChar32 c = 0;
        U16_NEXT_OR_FFFD(utf16.data(), at, utf16.size(), c);
        char bytes[U8_MAX_LENGTH];
        std::size_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        out.append(bytes, length);
    }
    return out;
}

std::string utf16Suffix(std::string_view utf8, std::size_t utf16Offset) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        // Tested only between code points: with "a", U+1F600, "b" and offset 2 the count is 0, 1,
        // then 3, so the suffix is "b".
        if (units >= utf16Offset) return std::string(utf8.substr(at));
        const CodePoint point = codePointAt(utf8, at);
        units += unitsOf(point.value);
        at += point.length;
    }
    return {};
}

std::string utf16Substring(std::string_view utf8, std::size_t location, std::size_t length) {
    std::size_t begin = utf16OffsetToByteOffset(utf8, location);
    // The minimum keeps location + length from wrapping round when a caller passes a huge length
    // for "to the end".
    std::size_t end = utf16OffsetToByteOffset(utf8, location + std::min(length, SIZE_MAX - location));
    return std::string(utf8.substr(begin, end - begin));
}

Utf16WithOffsets toUtf16WithOffsets(std::string_view utf8) {
    Utf16WithOffsets result;
    result.units.reserve(utf8.size());
    result.byteOffsets.reserve(utf8.size() + 1);
    forEachCodePoint(utf8, [&](CodePoint point) {
        appendUtf16(result.units, point.value);
        // Growing to the new unit count gives both units of a pair the same offset: "a", U+1F600
        // records 0, 1, 1, and the push below adds 5.
        result.byteOffsets.resize(result.units.size(), point.offset);
    });
    result.byteOffsets.push_back(utf8.size());
    return result;
}

}  // namespace tolvex::text
