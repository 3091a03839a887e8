#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Chinese and Japanese are written without spaces between words; these helpers tell where a space
// belongs when pieces of text are glued together, and cut such text into words.
namespace tolvex::CJK {

// "。", "！" and "？".
inline constexpr std::u32string_view sentenceEnds = U"\u3002\uFF01\uFF1F";

// U+3000–U+303F, U+3040–U+30FF, U+31F0–U+31FF, U+3400–U+4DBF, U+4E00–U+9FFF, U+F900–U+FAFF and
// U+FF00–U+FFEF. Hangul is not included: Korean puts spaces between words.
bool isCJK(char32_t scalar);

// Whether any scalar of the text isCJK().
bool contains(std::string_view text);

// The non-empty texts in order, with one space between neighbours unless the seam's two scalars
// are both CJK or either is white space. Nothing is trimmed.
std::string join(const std::vector<std::string>& texts);

// The words in order. Text with CJK goes through ICU's word breaker (Japanese rules when it holds kana) and keeps
// the pieces with a letter or a number; other text gives its runs of letters and digits, so punctuation,
// apostrophes and hyphens split words ("don't" → "don", "t").
std::vector<std::string> words(std::string_view text);

// One piece that ICU's word breaker takes as a word (not a space or punctuation): byte offsets into the UTF-8
// text and the same positions in UTF-16 units.
struct WordSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t utf16Begin = 0;
    std::size_t utf16End = 0;
};

// The word pieces in order, by the same breaker and rules as words() uses for text with CJK: Japanese rules when
// the text holds kana, the root locale's otherwise. Pieces without a letter or a number are kept.
std::vector<WordSpan> wordSpans(std::string_view text);

// The word pieces by Japanese word-break rules and the stretches between them (spaces, punctuation), in order;
// joined without separator they give the text back.
std::vector<std::string> tokens(std::string_view text);

}  // namespace tolvex::CJK
