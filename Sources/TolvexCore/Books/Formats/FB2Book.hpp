#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Books/BookModel.hpp"

// FictionBook 2 books, as a plain document or as a ZIP archive holding one.
namespace tolvex::BookParsers {

namespace FB2Messages {
inline constexpr std::string_view noBookInArchive = "В ZIP-архиве не найден FB2-файл.";
inline constexpr std::string_view entities = "FB2 содержит недопустимые XML-сущности.";
}  // namespace FB2Messages

// The FB2 document of a plain or zipped file as UTF-8 XML. An archive (told by its first bytes, not its name) gives
// its first member whose name ends in ".fb2", any case, else its first member; its members are never opened as
// archives themselves. Throws the archive reader's BookParseError, or corrupted when no member can be read.
std::string fb2XML(std::string_view data);

// The book of a plain or zipped FB2 file, not yet finished: `fallbackTitle` names it when the document does not.
// Throws what fb2XML() throws, corrupted for a document that declares entities and tooLarge for kept text past
// the library's cap. Malformed XML ends the reading where it breaks, what came before kept, and the book says it
// is truncated when the break came before the end of the document's root element.
ParsedBook fb2(std::string_view data, const std::string& fallbackTitle);

// The bytes of the picture the cover page names, else of the book's first picture; nothing when there is none
// or the file cannot be read. The bytes are not checked to be a picture.
std::optional<std::string> fb2CoverImage(std::string_view data);

}  // namespace tolvex::BookParsers
