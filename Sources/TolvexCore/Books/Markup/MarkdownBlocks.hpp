#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::BookParsers {

// One block of a Markdown text, its inline marks still in it.
struct MarkdownBlock {
    enum class Kind { paragraph, listItem, heading, code, tableRow };

    Kind kind = Kind::paragraph;
    std::string text;                // the block's lines joined with spaces; empty for a table row
    std::vector<std::string> cells;  // a table row's cells, in order

    bool operator==(const MarkdownBlock&) const = default;
};

// The blocks of a Markdown text (lines end at line feeds), in order, handed to `sink` one by one: headings with
// "#" or underlined with "=" or "-", paragraphs (quotes among them), each list item on its own, each run of lines of
// fenced or indented code between blank lines as one code block, each table row but the delimiter row as one row.
// Headings without text, thematic breaks, comment blocks ("<!--" up to "-->") and link reference definitions give
// nothing. One reading of each line, whatever the text holds.
void markdownBlocks(std::string_view text, const std::function<void(MarkdownBlock)>& sink);

}  // namespace tolvex::BookParsers
