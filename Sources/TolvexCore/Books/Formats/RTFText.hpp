#pragma once

#include <string>
#include <string_view>

namespace tolvex::BookParsers {

// The plain text a host took out of an RTF document, with every line made a paragraph of its own: each line end
// (CR LF, CR, LF or U+2029) becomes a blank line, and a forced line break (U+2028) inside a paragraph one space.
// The library reads no RTF itself.
std::string rtfText(std::string_view text);

}  // namespace tolvex::BookParsers
