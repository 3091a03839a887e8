#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::text {

// Trimming of white space and line breaks: every code point with the Unicode White_Space property
// (space, tab, line feed, carriage return, U+0085, U+00A0, U+2028, U+3000 and the other spaces).
// Format characters such as U+200B and U+FEFF are not white space and stay.

std::string trimmed(std::string_view text);
std::string trimmedStart(std::string_view text);
std::string trimmedEnd(std::string_view text);

// The text without spaces and tabs at either end (line breaks stay), as keys, addresses and header values are read.
std::string_view trimmedSpacesAndTabs(std::string_view text);

// The text without space separators (general category Zs: the space, U+00A0, U+3000 and the like) and tabs at
// either end; line breaks stay.
std::string_view trimmedHorizontalSpace(std::string_view text);

// The text without the code points that `trim` picks at either end.
std::string_view trimmedBy(std::string_view text, const std::function<bool(char32_t)>& trim);

// True when the text is empty or only white space and line breaks.
bool isBlank(std::string_view text);

// The words between runs of white space and line breaks, in order; never an empty word.
std::vector<std::string> whitespaceWords(std::string_view text);

// The parts with `separator` between each two of them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace tolvex::text
