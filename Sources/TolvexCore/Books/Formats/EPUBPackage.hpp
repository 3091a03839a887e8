#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvex {
class BookZip;
}

// The package document of an EPUB book (what its container names) and how its references become archive paths.
namespace tolvex::BookParsers {

// One manifest entry, attributes as written.
struct OPFItem {
    std::string id;
    std::string href;       // relative to the package document
    std::string mediaType;  // empty when absent
    std::optional<std::string> properties;
};

// The manifest: items by id, at most `maxItems`, a later item with an id already held replacing the earlier one in
// its place. Items are also kept in document order, so that a choice among several is the same on every reading.
class OPFManifest {
public:
    static constexpr std::size_t maxItems = 50'000;

    // Stores the item unless the manifest is full.
    void add(OPFItem item);
    const OPFItem* find(std::string_view id) const;
    const std::vector<OPFItem>& inOrder() const { return items_; }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<OPFItem> items_;
    std::unordered_map<std::string, std::size_t> indexById_;
};

// What the package document says.
struct OPF {
    static constexpr std::size_t maxSpine = 50'000;

    std::string title;                  // the first non-empty title, trimmed
    std::optional<std::string> author;  // the first non-empty creator, trimmed
    std::string language;               // the first non-empty language, trimmed
    OPFManifest manifest;
    std::vector<std::string> spine;  // idrefs in reading order, those marked linear="no" left out
    std::optional<std::string> guideTextHref;
    std::optional<std::string> coverMetaId;
};

struct EPUBPackage {
    std::string path;  // its archive path: as the container names it, within the book's root folder
    OPF opf;
};

// The folder the book is laid out in, with its "/": empty for a book at the archive's root; the one top-level folder
// holding "META-INF/container.xml" when the root has none (a book zipped with its folder); empty otherwise.
std::string epubRootFolder(const BookZip& zip);

// The package the container "META-INF/container.xml" in the book's root folder names (its path within that
// folder), read; none when the container or the package is missing, names no package or declares entities.
std::optional<EPUBPackage> epubPackage(BookZip& zip);

// A reference as a document writes it, against the folder `baseDir`, as a normalised archive path: its fragment
// dropped, percent escapes decoded (when they are valid and give UTF-8); none for an empty or external reference or
// one that climbs above the archive's root.
std::optional<std::string> resolve(std::string_view reference, std::string_view baseDir);

// The fragment of a reference as a document writes it: what follows its first "#", percent escapes decoded (when
// they are valid and give UTF-8); empty without one.
std::string fragmentOf(std::string_view reference);

// The folder of a path: the path without its last component, empty for a path without "/".
std::string_view folderOf(std::string_view path);

}  // namespace tolvex::BookParsers
