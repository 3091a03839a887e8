#pragma once

#include <string>
#include <string_view>

namespace tolvex::BookParsers {

// A Markdown paragraph without its inline marks, trimmed: images gone, links as their text, no "**", "__", "~~"
// or "`", emphasis around words (not inside them) gone, and a list or quote mark at the very start gone.
std::string stripMarkdownInline(std::string_view text);

}  // namespace tolvex::BookParsers
