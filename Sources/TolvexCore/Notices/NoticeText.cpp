#include "Notices/NoticeText.hpp"

#include <algorithm>

#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

std::string NoticeText::underlined(std::string_view heading, std::string_view rule) {
    constexpr std::size_t longestRule = 100;
    std::string text(heading);
    text += '\n';
    for (std::size_t i = std::min(text::graphemeCount(heading), longestRule); i > 0; --i) text += rule;
    return text;
}

std::string NoticeText::trimmedLineBreaks(std::string_view text) {
    return std::string(text::trimmedBy(text, [](char32_t c) { return text::isNewline(c); }));
}

}  // namespace tolvex
