#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Books/BookJSON.hpp"
#include "Books/Reader/BookBookmarks.hpp"
#include "Books/Reader/BookReaderAppearance.hpp"
#include "support/BookStoredArguments.hpp"
#include "support/BookStoredPageChecks.hpp"
#include "support/BookStoredTextChecks.hpp"

namespace tolvex::test {

// The stored form of an appearance, read back, is the same appearance, and its derived values are in range.
inline std::string storedAppearanceProblem(const BookReaderAppearance& appearance) {
    if (bookReaderAppearanceFromJson(toJson(appearance)) != appearance) return "an appearance changed when stored";
    if (appearance.clamped() != appearance) return "a loaded appearance is out of its ranges";
    if (!(appearance.marginPoints() >= 10 && appearance.marginPoints() <= 40)) return "a margin out of range";
    if (!(appearance.lineHeightMultiple() >= 1 && appearance.lineHeightMultiple() <= 2)) return "a line height";
    (void)colorsOf(appearance.theme), (void)isDark(appearance.theme), (void)displayName(appearance.font);
    return {};
}

// What is wrong with how the reader model took one input of the stored-book fuzz target, or empty when nothing
// is. The input is a stored book, a stored bookmark and a stored appearance, each ended by a NUL byte, then the
// arguments (BookStoredArguments). A part that does not read gives an empty book or a default bookmark; then
// every operation runs with arguments from the input and must keep its promises.
inline std::string bookStoredInputProblem(std::string_view input) {
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        const std::size_t end = std::min(input.find('\0'), input.size());
        part = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    BookStoredArguments args(input);
    ParsedBook book;
    BookBookmark bookmark{"00000000-0000-0000-0000-000000000000", {}, {}, {}};
    try {
        book = bookFromJson(parts[0]);
    } catch (const BookDecodingError&) {
    }
    try {
        bookmark = bookBookmarkFromJson(parts[1]);
    } catch (const BookDecodingError&) {
    }
    const BookReaderAppearance appearance =
        BookReaderAppearance::load(parts[2].empty() && args.flag() ? std::nullopt : std::optional(parts[2]));
    for (const auto& check :
         {storedAppearanceProblem(appearance), storedWordsProblem(storedText(book.paragraphs, args), args),
          storedSegmenterProblem(book.paragraphs, args), storedPiecesProblem(book.paragraphs, args),
          storedSearchProblem(book.paragraphs, args), storedPagesProblem(book.paragraphs, args),
          storedBookmarksProblem(book.paragraphs, bookmark, args), storedReadingProblem(book, args)}) {
        if (!check.empty()) return check;
    }
    return {};
}

}  // namespace tolvex::test
