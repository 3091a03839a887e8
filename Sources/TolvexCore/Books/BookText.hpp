#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One word of a text: a maximal run of characters that are not white space, punctuation included.
struct BookWord {
    // Byte offsets into the UTF-8 text, end exclusive.
    struct Range {
        std::size_t lowerBound = 0;
        std::size_t upperBound = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    std::int64_t index = 0;  // its place in the text's word list
    Range range;
    std::string text;

    friend bool operator==(const BookWord&, const BookWord&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookWord& bookWord);
std::ostream& operator<<(std::ostream& out, const BookWord::Range& range);

// Text helpers the book readers and the reader model share. Characters are user-perceived characters.
namespace BookText {

std::vector<BookWord> words(std::string_view text);

// The word that holds a UTF-16 offset, or the nearer one when the offset falls between words (a tie goes to the
// earlier word); 0 when the text has no words. `words`, when given, must be this text's words in order.
std::int64_t wordIndex(std::int64_t utf16Offset, std::string_view text,
                       const std::optional<std::vector<BookWord>>& words = std::nullopt);

// The text cut into pieces of at most `maxCharacters`, at a sentence end where one lies in the last two thirds of
// a piece, else at white space, else hard; the pieces are trimmed and never empty. A text within the limit (or a
// limit of 0 or less) comes back as it is.
std::vector<std::string> splitLongParagraph(std::string_view text, std::int64_t maxCharacters);

// 2 to 90 characters beginning with a chapter word ("Глава", "Chapter", "Prologue", …) in any letter case.
bool looksLikeHeading(std::string_view text);
// The title of a front-matter section: contents, cover, dedication, "Об авторе", …
bool isFrontMatterTitle(std::string_view text);
// Holds a rights or catalogue notice: ISBN, ©, "все права защищены", …
bool isCopyrightOrCatalogText(std::string_view text);

// The text as it is read aloud: white space collapsed and trimmed; with `skipFootnotes` also without footnote
// markers ("[1]", "[3–5]") and web addresses.
std::string cleanForNarration(std::string_view text, bool skipFootnotes);

}  // namespace BookText

}  // namespace tolvex
