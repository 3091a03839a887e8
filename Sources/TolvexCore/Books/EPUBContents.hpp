#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "Books/EPUBPackage.hpp"

namespace tolvex::BookParsers {

// An EPUB book's table of contents and where its body begins, as its navigation documents say.
struct EPUBContents {
    std::unordered_map<std::string, std::string> tocByPath;  // lower-cased archive path to title
    std::optional<std::string> bodyStartPath;                // lower-cased archive path
};

// The titles of the first navigation document (EPUB 3), or when it gives none those of the first NCX (EPUB 2); the
// body start from the navigation document's landmarks, else from the guide's first text reference. Items are
// taken in manifest order; a missing, unreadable or entity-declaring document gives nothing.
EPUBContents epubContents(BookZip& zip, const EPUBPackage& package);

}  // namespace tolvex::BookParsers
