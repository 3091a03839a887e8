#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvex::BookParsers {

// One spine document that gave text, as the body-start search sees it.
struct EPUBDocumentSummary {
    std::string path;  // lower-cased archive path
    std::string title;
    std::int64_t startIndex = 0;       // its first paragraph
    std::int64_t charCount = 0;        // characters of all its blocks
    std::int64_t nonHeadingCount = 0;  // its blocks that are not headings
    std::string sample;                // its first eight blocks, joined with spaces
};

// The paragraph where the book's body begins: the start of the document the book names, unless that is the very
// first; else of the first substantial document that is neither front matter by its name or title nor a short
// rights or catalogue page; else 0.
std::int64_t epubBodyStart(const std::vector<EPUBDocumentSummary>& summaries,
                           const std::optional<std::string>& bodyStartPath);

}  // namespace tolvex::BookParsers
