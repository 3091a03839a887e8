#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// What one line of a Markdown text opens or is, judged on the line alone, as the common Markdown dialects read it.
// Each check reads the line once, so a text of any shape is read in time linear in its length.
namespace tolvex::BookParsers::MarkdownLine {

// The columns of a line's leading spaces and tabs (a tab reaches the next multiple of four) and the rest.
struct Indented {
    std::size_t columns = 0;
    std::string_view rest;
};
Indented indentOf(std::string_view line);

// The text of a heading line of one to six "#" and a space (or nothing), without its closing "#" run; none for
// any other line. `rest` has no leading space.
std::optional<std::string_view> atxHeading(std::string_view rest);

// The underline of a heading over the paragraph above: only "=" or only "-", spaces after.
bool isSetextUnderline(std::string_view rest);

// A line of three or more "*", "-" or "_" (the same one) with spaces between.
bool isThematicBreak(std::string_view rest);

// The opening line of fenced code: its fence character and length.
struct Fence {
    char mark = '`';
    std::size_t length = 0;
};
std::optional<Fence> fenceOpening(std::string_view rest);
bool closesFence(std::string_view rest, const Fence& fence);

// A list item's line: its content after the mark and the space, the column where that content starts counted
// from the mark, and, for a numbered item, its mark kept ("3.") because the number is part of what it says.
struct ListItem {
    std::string_view content;
    std::size_t contentColumn = 0;
    std::string_view number;
};
std::optional<ListItem> listItem(std::string_view rest);

// The label of a link reference definition line ("[label]: destination" and an optional title), normalised for
// lookup; none for other lines and for footnotes ("[^1]: ...").
std::optional<std::string> linkDefinitionLabel(std::string_view rest);

// A label as definitions and references are matched: case folded, each white-space run one space, trimmed.
std::string normalisedLabel(std::string_view label);

// The labels of every definition line in a text, so that references before their definition resolve too.
std::unordered_set<std::string> linkLabels(std::string_view text);

// The cells of a table row: split at "|" not escaped by a backslash, the outer bars dropped, each cell trimmed.
std::vector<std::string> tableCells(std::string_view rest);

// The row under a table's header: cells of "-" with optional ":" at either end, and at least one "|".
bool isTableDelimiterRow(std::string_view rest);

}  // namespace tolvex::BookParsers::MarkdownLine
