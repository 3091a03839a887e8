#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookModel.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex::BookLanguage {

// The 38 two-letter codes a book's language may be.
const std::set<std::string>& supportedCodes();

// A language identifier in any form ("en-US", "pt_BR", "zh-Hant-TW", "rus") as a two-letter code; empty for
// nothing, "und" or "mul".
std::string normalizeCode(std::string_view identifier);

// At most 6,000 characters of body text (headings left out) from the body start and from a quarter further on;
// the first ten paragraphs, headings included, when the body has no other text.
std::string sample(const std::vector<BookParagraph>& paragraphs, std::int64_t bodyStart);

// The language of the sample, one of supportedCodes(), or empty when it is not clear: the declared language when
// the recogniser gives it at least 0.25, else a clear winner (0.72, ahead by 0.15), else the declared language
// for a short sample. Kazakh and Ukrainian count only where their own letters back them.
std::string detect(std::string_view sample, std::string_view metadataLanguage,
                   const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

std::string detect(const std::vector<BookParagraph>& paragraphs, std::int64_t bodyStart,
                   std::string_view metadataLanguage,
                   const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

}  // namespace tolvex::BookLanguage
