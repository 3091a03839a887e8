#pragma once

#include <optional>
#include <string_view>

namespace tolvex::TextDirection {

// Whether a text is written right to left, judged by its first 400 characters: the first Hebrew,
// Arabic, Syriac, Thaana or other right-to-left script scalar (U+0590–U+08FF, U+FB1D–U+FDFF,
// U+FE70–U+FEFF) answers true, the first other alphabetic scalar false. Without either (digits,
// punctuation, spaces, nothing) the answer is none and the caller keeps its default direction.
std::optional<bool> isRightToLeft(std::string_view text);

}  // namespace tolvex::TextDirection
