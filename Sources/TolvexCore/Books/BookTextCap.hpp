#pragma once

#include <cstdint>
#include <string_view>

#include "Books/BookTextDecoding.hpp"

namespace tolvex::BookParsers {

// Whether a plain text surely holds more than `limit` UTF-16 units of the text a book keeps from it: its characters
// other than white space and U+FFFD, read in `encoding` a piece at a time, so a text far too large is refused
// without being decoded whole. A text that names the
// electronic library whose start and end lines cut a book is not judged here (false): the cut comes first.
bool keptTextSurelyExceeds(std::string_view bytes, const TextEncoding& encoding, std::int64_t limit);

}  // namespace tolvex::BookParsers
