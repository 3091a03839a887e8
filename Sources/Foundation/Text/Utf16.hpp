#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::text {

// UTF-16 code units of UTF-8 text, for positions that other programs count in UTF-16.
// An ill-formed UTF-8 sequence counts as one U+FFFD (one unit), as in codePointAt.
// Offsets are clamped to the text; an offset that falls inside a code point (between the two
// units of a surrogate pair, or between the bytes of a UTF-8 sequence) moves back to the start of
// that code point, so a conversion never splits one and adjacent ranges stay adjacent.

std::size_t utf16Length(std::string_view utf8);

std::size_t utf16OffsetToByteOffset(std::string_view utf8, std::size_t utf16Offset);
std::size_t byteOffsetToUtf16Offset(std::string_view utf8, std::size_t byteOffset);

std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view utf16);

// The part of `utf8` covered by the UTF-16 range (location, length), clamped to the text: a range
// past the end gives what remains, a location past the end the empty text.
std::string utf16Substring(std::string_view utf8, std::size_t location, std::size_t length);

// The text from UTF-16 unit `utf16Offset` to its end. Unlike the conversions above, an offset between the two
// units of a surrogate pair moves forward past the pair, so the result never holds more units than the text has
// after the offset; an offset past the end gives the empty text.
std::string utf16Suffix(std::string_view utf8, std::size_t utf16Offset);

// The UTF-16 form together with, for every unit position 0...units.size(), the byte offset of the
// code point that position falls in (the byte length at the end). Maps many UTF-16 positions of a
// long text to bytes in constant time each.
struct Utf16WithOffsets {
    std::u16string units;
    std::vector<std::size_t> byteOffsets;
};
Utf16WithOffsets toUtf16WithOffsets(std::string_view utf8);

}  // namespace tolvex::text
