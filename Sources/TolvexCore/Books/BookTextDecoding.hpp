#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex::BookParsers {

// The text of a whole text file, as UTF-8: a byte-order mark (UTF-8, UTF-16 of either order) decides; else UTF-16
// is recognised by its zero bytes, valid UTF-8 is taken as it is, and bytes that are plainly not UTF-8 are read as
// windows-1251. Never fails: at worst it is UTF-8 with U+FFFD for every maximal invalid sequence.
std::string decodeText(std::string_view bytes);

// The bytes read in the single-byte code page `codePage` (an ICU converter name such as "windows-1251"), as
// UTF-8; none when the name is unknown or a byte is one the code page does not map.
std::optional<std::string> codePageText(std::string_view bytes, const char* codePage);

// The start of a document written in UTF-16 or UTF-32 (with a mark, or beginning with "<"), as UTF-8; none for
// other bytes, which an XML reader reads as they are.
std::optional<std::string> wideText(std::string_view bytes);

}  // namespace tolvex::BookParsers
