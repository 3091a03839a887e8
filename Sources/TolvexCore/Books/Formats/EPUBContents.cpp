/*
 * Gathers a book's contents entries and body start from its manifest items, then repairs entry
 * paths against the spine. epubContents tries the navigation document first and reads the NCX only
 * when that left no entries; a body start already found is kept either way, and the guide only
 * fills a gap. Paths are lower-cased as they are stored, so landEPUBEntries needs spine paths in
 * the same form.
 */
#include "Books/Formats/EPUBContents.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Books/BookTextDecoding.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBXMLDelegates.hpp"
#include "Books/Markup/BookHTML.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex::BookParsers {

namespace {

// Compares whole words, so "navigation" does not count. For "scripted nav" the first pass cuts at
// 8 and removes 9 characters, leaving "nav", which matches.
bool hasNavProperty(const OPFItem& item) {
    std::string_view words = item.properties ? std::string_view(*item.properties) : std::string_view();
    while (!words.empty()) {
        const std::size_t space = std::min(words.find(' '), words.size());
        if (words.substr(0, space) == "nav") return true;
        words.remove_prefix(std::min(space + 1, words.size()));
    }
    return false;
}

// Either sign is enough, so an item with a general media type is still found by its file ending.
bool isNCXItem(const OPFItem& item) {
    return item.mediaType.find("ncx") != std::string::npos || text::lowercased(item.href).ends_with(".ncx");
}

// The pointer leads into the manifest's own vector and holds only while the package lives and no
// item is added.
const OPFItem* firstItem(const OPF& opf, bool (*qualifies)(const OPFItem&)) {
    const auto& items = opf.manifest.inOrder();
    const auto found = std::ranges::find_if(items, qualifies);
    return found == items.end() ? nullptr : &*found;
}

void readNavigation(BookZip& zip, const EPUBPackage& package, EPUBContents& contents) {
    const OPFItem* item = firstItem(package.opf, hasNavProperty);
    const std::optional<std::string> path = item ? resolve(item->href, folderOf(package.path)) : std::nullopt;
    const std::optional<std::string> document = path ? zip.data(*path) : std::nullopt;
    if (!document) return;
    const std::string markup = decodeText(*document);
    for (const BookHTML::Link& link : BookHTML::contentsLinks(markup)) {
        // Links are relative to the navigation document's folder, which may differ from the
        // package's.
        const std::optional<std::string> target = resolve(link.href, folderOf(*path));
        if (!target || link.label.empty() || contents.entries.size() >= EPUBContents::maxEntries) continue;
        contents.entries.push_back({text::lowercased(*target), fragmentOf(link.href), link.label});
    }
    // The landmarks' body matter, whether or not its link has a label.
    for (const BookHTML::Link& link : BookHTML::links(markup)) {
        if (text::lowercased(link.attributes).find("bodymatter") == std::string::npos) continue;
        if (const std::optional<std::string> target = resolve(link.href, folderOf(*path))) {
            contents.bodyStartPath = text::lowercased(*target);
            return;
        }
    }
}

// The entries are taken over only after the whole read, so a document that declares entities
// leaves `contents` untouched. After any other end, the entries gathered so far count.
void readNCX(BookZip& zip, const EPUBPackage& package, EPUBContents& contents) {
    const OPFItem* item = firstItem(package.opf, isNCXItem);
    const std::optional<std::string> path = item ? resolve(item->href, folderOf(package.path)) : std::nullopt;
    const std::optional<std::string> document = path ? zip.data(*path) : std::nullopt;
    if (!document) return;
    NCXXMLDelegate ncx{std::string(folderOf(*path))};
    if (readXML(*document, ncx) != XMLReadEnd::declaresEntities) contents.entries = std::move(ncx.entries);
}

// Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string_view fileNameOf(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

EPUBContents epubContents(BookZip& zip, const EPUBPackage& package) {
    EPUBContents contents;
    readNavigation(zip, package, contents);
    if (contents.entries.empty()) readNCX(zip, package, contents);
    // Guide references are written in the package document, so its folder is the base here.
    if (!contents.bodyStartPath && package.opf.guideTextHref) {
        if (const auto path = resolve(*package.opf.guideTextHref, folderOf(package.path)))
            contents.bodyStartPath = text::lowercased(*path);
    }
    return contents;
}

void landEPUBEntries(EPUBContents& contents, const std::vector<std::string>& spinePaths) {
    // The set merges a document listed twice in the spine, which would otherwise look like two
    // sharing a file name. It also owns the strings that the keys and pointers of `byFileName`
    // refer to.
    const std::unordered_set<std::string> inSpine(spinePaths.begin(), spinePaths.end());
    std::unordered_map<std::string_view, const std::string*> byFileName;  // null when two documents share it
    for (const std::string& path : inSpine) {
        const auto [held, added] = byFileName.try_emplace(fileNameOf(path), &path);
        if (!added) held->second = nullptr;
    }
    for (EPUBContentsEntry& entry : contents.entries) {
        // An exact path wins over a file name. With "oebps/text/a.xhtml" in the spine, an entry
        // for "oebps/a.xhtml" is moved there, unless another spine document is also called
        // "a.xhtml"; then it stays as it is.
        if (inSpine.contains(entry.path)) continue;
        if (const auto found = byFileName.find(fileNameOf(entry.path)); found != byFileName.end() && found->second)
            entry.path = *found->second;
    }
}

}  // namespace tolvex::BookParsers
