#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookModel.hpp"

namespace tolvex::BookParsers {

// A plain-text or Markdown book from its decoded text: the library boilerplate before and after the book cut
// away; plain text gets its paragraph breaks repaired and makes paragraphs of blank-line separated blocks, Markdown
// makes them of its blocks (markdownBlocks) as they read; chapters at the Markdown headings and at paragraphs that
// read as chapter headings, at most 10,000 (later headings stay heading paragraphs of the last chapter), and the
// body start after the front matter. The title is `fallbackTitle` as it is; a text without paragraphs gives a book
// without paragraphs. Throws tooLarge past the text budget, which Markdown headings that open a chapter leave out.
ParsedBook plainText(std::string_view text, bool markdown, const std::string& fallbackTitle);

// The text with a blank line before every indented line when indentation marks its paragraphs, or after every
// line when each long line is a paragraph; unchanged when it has blank lines enough or is short.
std::string withParagraphBreaks(std::string_view text);

// The index of the first body paragraph among the first `scan` paragraphs: past front-matter titles and short
// rights or catalogue notices, up to the first long ordinary paragraph; 0 when there is no front matter or
// nothing else. The paragraphs' ids must equal their positions.
std::int64_t frontMatterEnd(const std::vector<BookParagraph>& paragraphs, std::int64_t scan);

}  // namespace tolvex::BookParsers
