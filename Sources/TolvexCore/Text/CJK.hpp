#pragma once

#include <string>
#include <string_view>
#include <vector>

// Chinese and Japanese are written without spaces between words; these helpers tell where a space
// belongs when pieces of text are glued together.
namespace tolvex::CJK {

// U+3000–U+303F, U+3040–U+30FF, U+31F0–U+31FF, U+3400–U+4DBF, U+4E00–U+9FFF, U+F900–U+FAFF and
// U+FF00–U+FFEF. Hangul is not included: Korean puts spaces between words.
bool isCJK(char32_t scalar);

// Whether any scalar of the text isCJK().
bool contains(std::string_view text);

// The non-empty texts in order, with one space between neighbours unless the seam's two scalars
// are both CJK or either is white space. Nothing is trimmed.
std::string join(const std::vector<std::string>& texts);

}  // namespace tolvex::CJK
