#pragma once

#include <string>
#include <string_view>

namespace tolvex {

// The text conventions a notices text is written and read with.
namespace NoticeText {

// The heading, a line feed and `rule` repeated once per character of the heading, at most 100 times.
std::string underlined(std::string_view heading, std::string_view rule);

// The text without line breaks (line feeds, carriage returns, U+2028 and the like) at either end.
std::string trimmedLineBreaks(std::string_view text);

}  // namespace NoticeText

}  // namespace tolvex
