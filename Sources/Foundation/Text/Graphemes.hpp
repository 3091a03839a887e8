#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::text {

// User-perceived characters (extended grapheme clusters) of UTF-8 text.
// Invalid UTF-8 is read as U+FFFD per bad sequence, so counts stay defined.

// Byte offsets where each character starts, followed by the text's length in bytes.
std::vector<std::size_t> graphemeBoundaries(std::string_view utf8);

std::size_t graphemeCount(std::string_view utf8);

// The first `count` characters (the whole text when it is shorter).
std::string graphemePrefix(std::string_view utf8, std::size_t count);

// Byte offset where character `index` starts; the text's length when the index is at or past the end.
std::size_t graphemeByteOffset(std::string_view utf8, std::size_t index);

// Index of the character that holds the byte at `byteOffset`; the character count at or past the end.
std::size_t graphemeIndexAtByte(std::string_view utf8, std::size_t byteOffset);

}  // namespace tolvex::text
