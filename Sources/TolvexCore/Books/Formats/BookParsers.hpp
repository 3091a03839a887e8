#pragma once

#include <string>
#include <string_view>

#include "Books/BookFormat.hpp"
#include "Books/BookModel.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

// The front door of the books library: the bytes of a book file in, a finished book or a BookParseError out.
namespace tolvex::BookParsers {

// The whole file `data` read as `format`, then finished. Throws the reader's BookParseError unchanged,
// unsupportedFormat for a format without a reader here (pdf and rtf come only as text a host extracted; the message
// says what the user can do instead), tooLarge for a plain text whose characters alone pass the text cap before it
// is decoded, and what finish throws.
ParsedBook parse(std::string_view data, BookFormat format, std::string_view fileName,
                 const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

// The title made from a file name or path: its last component without ".fb2.zip" and without its extension,
// "_" as spaces, trimmed; possibly empty.
std::string fallbackTitle(std::string_view fileName);

// A book as a reader made it, finished: refused when it has no text (emptyText) or more than the library takes
// (tooLarge), normalised, titled (its own title, else the file's, else the untitled label), an empty author made
// absent, and its language detected with the reader's language as the declared one.
ParsedBook finish(const ParsedBook& book, std::string_view fileName,
                  const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

}  // namespace tolvex::BookParsers
