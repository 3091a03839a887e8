#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the text of one PDF page, as a host's extractor gives it, is read line by line.
namespace tolvex::BookParsers {

// The kept lines of one page joined into its text, paragraphs separated by "\n\n": a word broken by a hyphen
// at a line end is rejoined, a wrapped line continues its paragraph after a space, and a chapter heading, the
// line after it, and a line after a sentence end that follows a short line or opens a dialogue start paragraphs
// of their own. An empty line ends a paragraph.
std::string joinPDFPageLines(const std::vector<std::string>& lines);

// A page number on a line of its own: up to five digits, with a dash before or after ("12", "- 12 -", "— 7").
bool isPDFPageNumberLine(std::string_view line);

// A line of a contents page: dot leaders ("...", "…") or a gap of two white-space characters, then a page
// number at the line's end. A linear scan, whatever the line holds.
bool isPDFContentsLine(std::string_view line);

}  // namespace tolvex::BookParsers
