#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace tolvex::BookParsers {

// A Markdown paragraph without its inline marks, trimmed: images gone, links as their text, no "**", "__", "~~"
// or "`", emphasis around words (not inside them) gone, and a list or quote mark at the very start gone.
std::string stripMarkdownInline(std::string_view text);

// The same, and also: comments ("<!-- ... -->"), links without text ("[](address)", a badge's once its image is
// gone) and the tags of embedded layout HTML ("<p align=...>", "</div>") gone, a line break tag a space, an address in
// angle brackets as the address, ASCII punctuation after a backslash kept as a plain character (the backslash gone),
// character references decoded, and references to a defined label
// ("[text][label]", "[label][]", "[label]"; labels as MarkdownLine::normalisedLabel gives them) as their text, or gone
// for an image.
std::string stripMarkdownInline(std::string_view text, const std::unordered_set<std::string>& labels);

}  // namespace tolvex::BookParsers
