#pragma once

#include <string>
#include <string_view>

namespace tolvex::BookHTML {

// Bytes of a document as one line of text: read as UTF-8 (U+FFFD for invalid sequences), character references
// replaced, every run of white space one space, none at the ends.
std::string cleanText(std::string_view bytes);

}  // namespace tolvex::BookHTML
