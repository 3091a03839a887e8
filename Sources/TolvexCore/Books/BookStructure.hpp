#pragma once

#include <cstdint>
#include <vector>

#include "Books/BookModel.hpp"

namespace tolvex::BookStructure {

// The most text a book may hold, in UTF-16 code units.
inline constexpr std::int64_t maxCharacters = 16'000'000;
// The longest paragraph after normalisation, in characters; longer ones are cut.
inline constexpr std::int64_t maxParagraphCharacters = 2'400;
// The longest text that stays a heading, in characters; a longer one becomes ordinary text.
inline constexpr std::int64_t maxHeadingCharacters = 300;

// The book in the one shape the rest of the library relies on: no empty or over-long paragraph, ids equal to
// positions, chapters sorted with distinct starts inside the paragraphs (one made when there is none), each
// paragraph in its chapter, and front-matter flags that follow the body start. Title, author and language stay.
ParsedBook normalized(const ParsedBook& book);

// The start of the first chapter, by start, that is not a front-matter section and holds at least `minChars`
// characters or at least `minParagraphs` paragraphs; 0 when none does.
std::int64_t firstSubstantialChapterStart(const std::vector<BookChapter>& chapters,
                                          const std::vector<BookParagraph>& paragraphs, std::int64_t minChars,
                                          std::int64_t minParagraphs);

}  // namespace tolvex::BookStructure
