#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The XHTML and HTML documents of a book as text: a forgiving scan over the UTF-8 bytes that builds no tree and
// never fails; malformed markup is read as text or skipped. Every operation is pure and may run on any thread.
namespace tolvex::BookHTML {

struct Block {
    std::string text;  // cleaned, never empty
    bool isHeading = false;

    bool operator==(const Block&) const = default;
};

struct Link {
    std::string href;        // character references decoded
    std::string label;       // cleaned, possibly empty
    std::string attributes;  // the open tag's attribute text as written

    bool operator==(const Link&) const = default;
};

// The text between consecutive block boundaries (the block-level tags), in document order, each marked as lying
// inside a heading element or not; the content of head, script, style and the like is dropped, and so is a page
// break's marker (epub:type "pagebreak" or role "doc-pagebreak"), which holds a printed page's number.
std::vector<Block> blocks(std::string_view document);

// The blocks, and where each element whose id is among `ids` begins: the index of the block its text opens or
// continues (the number of blocks when no text follows it); an id the document does not have is left out, and a
// repeated id counts where it first stands.
struct AnchoredBlocks {
    std::vector<Block> blocks;
    std::unordered_map<std::string, std::size_t> anchors;
};
AnchoredBlocks blocks(std::string_view document, const std::unordered_set<std::string>& ids);

// The whole document as one line: words separated by single spaces, block and spacing tags as spaces.
std::string plainText(std::string_view document);

// The links with an href, in the order they are completed (their close tag, the next link or the end).
std::vector<Link> links(std::string_view document);

// The links of a navigation document's table of contents: those inside a nav element marked as the contents
// (epub:type "toc" or role "doc-toc"); when there is none, those outside any nav marked otherwise (landmarks, the
// page list, lists of figures), so that an unmarked document gives all its links.
std::vector<Link> contentsLinks(std::string_view document);

// The value of the attribute `name` (any letter case) in the attribute text of one tag, character references not
// decoded; none when no such attribute with a value is found.
std::optional<std::string> attribute(std::string_view name, std::string_view attributes);

// The text with its character references replaced: numeric ones, and the few named ones books use.
std::string decodeEntities(std::string_view text);

}  // namespace tolvex::BookHTML
