#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Books/Formats/EPUBPackage.hpp"

namespace tolvex::BookParsers {

// One titled entry of an EPUB book's table of contents.
struct EPUBContentsEntry {
    std::string path;      // lower-cased archive path
    std::string fragment;  // the id of the element it points at, empty for the document's start
    std::string title;     // never empty

    bool operator==(const EPUBContentsEntry&) const = default;
};

// An EPUB book's table of contents and where its body begins, as its navigation documents say.
struct EPUBContents {
    static constexpr std::size_t maxEntries = 50'000;

    std::vector<EPUBContentsEntry> entries;    // in the contents' order, at most `maxEntries`
    std::optional<std::string> bodyStartPath;  // lower-cased archive path
};

// The titled entries of the first navigation document's contents (EPUB 3), or when it gives none those of the first
// NCX (EPUB 2); the body start from the navigation document's landmarks, else from the guide's first text
// reference. Items are taken in manifest order; a missing, unreadable or entity-declaring document gives nothing.
EPUBContents epubContents(BookZip& zip, const EPUBPackage& package);

// Every entry whose path names no document of the spine (`spinePaths`, lower-cased) taken to the one spine document
// of the same file name, when there is exactly one: some books' contents name their documents in the wrong folder.
void landEPUBEntries(EPUBContents& contents, const std::vector<std::string>& spinePaths);

}  // namespace tolvex::BookParsers
