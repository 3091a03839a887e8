#pragma once

#include <string_view>

#include "Books/BookModel.hpp"

namespace tolvex::BookParsers {

namespace EPUBMessages {
inline constexpr std::string_view drmProtected = "Книга защищена DRM и не может быть прочитана.";
inline constexpr std::string_view noPackage = "Не удалось открыть структуру EPUB (OPF).";
}  // namespace EPUBMessages

// An EPUB book (2 or 3) as its reader makes it, not yet finished: the text of the XHTML and HTML documents of the
// spine, in chapters that follow the book's own table of contents (epubChapters), else one per document titled
// from its first heading or numbered; the package's title (else `fallbackTitle`), author and language; the body
// start found. Throws BookParseError: the archive's own
// errors, drmProtected for real encryption, corrupted without a readable package, tooLarge past the text budget.
ParsedBook epub(std::string_view data, std::string_view fallbackTitle);

}  // namespace tolvex::BookParsers
