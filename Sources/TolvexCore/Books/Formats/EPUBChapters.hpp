#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/Formats/EPUBContents.hpp"

namespace tolvex::BookParsers {

// Where one spine document that gave text lies among the book's paragraphs.
struct EPUBDocumentPlace {
    std::string path;             // lower-cased archive path
    std::int64_t startIndex = 0;  // its first paragraph
    std::string title;            // its first contents entry's, else its first heading's, else its number
    std::unordered_map<std::string, std::int64_t> anchors;  // the contents' ids it holds, to their paragraphs
};

// The chapters of an EPUB book, sorted by start, with their ids. They follow the table of contents: a chapter at
// every entry that lands in the text (at the element its fragment names, else at its document's start), in
// reading order, the first entry for a place giving the title; the text before the first entry is a chapter of
// its own, titled by its first heading or numbered. A book whose contents mostly land nowhere (fewer than half of
// the entries) has a chapter for every document, with the document's title.
std::vector<BookChapter> epubChapters(const std::vector<EPUBDocumentPlace>& places, const EPUBContents& contents,
                                      const std::vector<BookParagraph>& paragraphs);

}  // namespace tolvex::BookParsers
