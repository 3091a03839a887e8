#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Text/RawValue.hpp"

namespace tolvex {

// The kinds of book file the library knows.
enum class BookFormat { epub, pdf, fb2, docx, txt, md, rtf };

inline constexpr std::array<BookFormat, 7> allBookFormats{BookFormat::epub, BookFormat::pdf, BookFormat::fb2,
                                                          BookFormat::docx, BookFormat::txt, BookFormat::md,
                                                          BookFormat::rtf};

// The stored text of a format: "epub", "pdf", …
std::string_view rawValue(BookFormat format);
// The short upper-case label shown for it: "EPUB", …
std::string_view badge(BookFormat format);
// The largest file of the format a host should read, in bytes; the readers do not test it themselves.
std::int64_t maxFileBytes(BookFormat format);

namespace BookFormats {

// The format of exactly one of the stored texts (case-sensitive); none for anything else.
std::optional<BookFormat> fromRawValue(std::string_view raw);

// The format a file name or path names by its extension, in any letter case: ".fb2.zip" is fb2, ".text" and
// ".log" are txt, ".markdown" is md; none for another extension or none at all.
std::optional<BookFormat> detect(std::string_view fileName);

}  // namespace BookFormats

}  // namespace tolvex
