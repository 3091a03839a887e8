#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/Reader/BookPosition.hpp"

namespace tolvex {

// A moment kept to a fraction of a second, as bookmarks store it.
using BookTime = std::chrono::sys_time<std::chrono::duration<double>>;

// A position the reader kept, with when and the excerpt shown with it. Built member by member, nothing checked;
// lists that track bookmarks one by one key them by `id`.
struct BookBookmark {
    std::string id;  // a UUID in its standard text form, upper case
    BookPosition position;
    BookTime created;
    std::string snippet;

    friend bool operator==(const BookBookmark&, const BookBookmark&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookBookmark& bookBookmark);

// Operations on bookmark lists; the lists given are never changed.
namespace BookBookmarks {

// Up to `words` words of the paragraph from the position's word (brought into the paragraph's words), joined by
// one space, with "…" after when words follow; empty for a paragraph outside the list or without words.
std::string snippet(const std::vector<BookParagraph>& paragraphs, const BookPosition& at, std::int64_t words);

// The list with `bookmark` added and sorted by position (stable), or as it is when a bookmark already holds that
// position.
std::vector<BookBookmark> adding(const BookBookmark& bookmark, const std::vector<BookBookmark>& list);

// The bookmarks in [from, to) in list order; without `to` the page runs to the end of the book.
std::vector<BookBookmark> on(const BookPosition& from, const std::optional<BookPosition>& to,
                             const std::vector<BookBookmark>& list);

}  // namespace BookBookmarks

// The stored form: "id" (upper case when written, either case when read), "position" (a nested position object),
// "created" (seconds since 2001-01-01 00:00:00 UTC, a number with a fraction) and "snippet"; every key required,
// other members ignored. The readers throw BookDecodingError; the text reader also for bad or too deep JSON.
nlohmann::json toJson(const BookBookmark& bookmark);
BookBookmark bookBookmarkFromJson(const nlohmann::json& json);
BookBookmark bookBookmarkFromJson(std::string_view text);

}  // namespace tolvex

template <>
struct std::hash<tolvex::BookBookmark> {
    std::size_t operator()(const tolvex::BookBookmark& bookmark) const noexcept;
};
