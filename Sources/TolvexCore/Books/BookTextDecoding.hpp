#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::BookParsers {

// The encoding a text file is read in: UTF-8, UTF-16 of either order or a code page, from byte `from` (past a mark).
struct TextEncoding {
    enum class Form { utf8, utf16le, utf16be, codePage };
    Form form = Form::utf8;
    std::size_t from = 0;
    std::string codePage;  // the ICU converter name of Form::codePage
};

// The encoding of a whole text file, without decoding it: a byte-order mark (UTF-8, UTF-16 of either order)
// decides; else UTF-16 is recognised by its zero bytes, UTF-8 is taken unless the bytes are plainly not UTF-8, and
// those are read in the code page they most likely are in (likelyCodePage).
TextEncoding textEncoding(std::string_view bytes);

// The text of a whole text file, as UTF-8, read in textEncoding's encoding. Never fails: at worst it is UTF-8 with
// U+FFFD for every maximal invalid sequence, and a byte the code page does not map is U+FFFD.
std::string decodeText(std::string_view bytes);
// The same in an encoding textEncoding found for these bytes.
std::string decodeText(std::string_view bytes, const TextEncoding& encoding);

// The bytes read in the code page `codePage` (an ICU converter name), a byte or sequence it does not map as
// U+FFFD; empty when the name is unknown.
std::u16string lossyCodePageUnits(std::string_view bytes, const char* codePage);

// The bytes read in the single-byte code page `codePage` (an ICU converter name such as "windows-1251"), as
// UTF-8; none when the name is unknown or a byte is one the code page does not map.
std::optional<std::string> codePageText(std::string_view bytes, const char* codePage);

// The start of a document written in UTF-16 or UTF-32 (with a mark, or beginning with "<"), as UTF-8; none for
// other bytes, which an XML reader reads as they are.
std::optional<std::string> wideText(std::string_view bytes);

}  // namespace tolvex::BookParsers
