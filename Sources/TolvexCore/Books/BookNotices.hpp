#pragma once

#include <optional>
#include <string>

#include "Books/BookModel.hpp"
#include "Localization/Localizer.hpp"

// What a host tells the user when it opens a book, beside the book's text.
namespace tolvex::BookNotices {

// The notice for a book that was read only in part because its file breaks off, in the interface language of `t`;
// none for a whole book.
std::optional<std::string> opening(const ParsedBook& book, const Localizer& t);

}  // namespace tolvex::BookNotices
