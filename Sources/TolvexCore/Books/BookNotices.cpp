/*
 * Turns a book's truncation flag into a localized notice, or into nothing.
 */
#include "Books/BookNotices.hpp"

namespace tolvex::BookNotices {

std::optional<std::string> opening(const ParsedBook& book, const Localizer& t) {
    if (!book.isTruncated) return std::nullopt;
    return t("books.truncatedNotice");
}

}  // namespace tolvex::BookNotices
