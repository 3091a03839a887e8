/*
 * Gathers chapter titles by archive path and the path where the body begins. The navigation
 * document is read first; the NCX steps in only when that gave no titles, and the package's guide
 * only when it gave no body start. Each link is resolved to an archive path and lower-cased, so
 * that later lookups do not depend on case.
 */
#include "Books/EPUBContents.hpp"

#include <algorithm>

#include "Books/BookHTML.hpp"
#include "Books/BookTextDecoding.hpp"
#include "Books/BookZip.hpp"
#include "Books/EPUBXMLDelegates.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex::BookParsers {

namespace {

// Compares whole words: in "scripted nav" the first word fails and is removed with its space, then
// "nav" matches, while "navigation" would not.
bool hasNavProperty(const OPFItem& item) {
    std::string_view words = item.properties ? std::string_view(*item.properties) : std::string_view();
    while (!words.empty()) {
        const std::size_t space = std::min(words.find(' '), words.size());
        if (words.substr(0, space) == "nav") return true;
        words.remove_prefix(std::min(space + 1, words.size()));
    }
    return false;
}

bool isNCXItem(const OPFItem& item) {
    return item.mediaType.find("ncx") != std::string::npos || text::lowercased(item.href).ends_with(".ncx");
}

const OPFItem* firstItem(const OPF& opf, bool (*qualifies)(const OPFItem&)) {
    const auto& items = opf.manifest.inOrder();
    const auto found = std::ranges::find_if(items, qualifies);
    // The pointer leads into the manifest's list, so it must not be used after the OPF is gone.
    return found == items.end() ? nullptr : &*found;
}

void readNavigation(BookZip& zip, const EPUBPackage& package, EPUBContents& contents) {
    const OPFItem* item = firstItem(package.opf, hasNavProperty);
    const std::optional<std::string> path = item ? resolve(item->href, folderOf(package.path)) : std::nullopt;
    const std::optional<std::string> document = path ? zip.data(*path) : std::nullopt;
    if (!document) return;
    for (const BookHTML::Link& link : BookHTML::links(decodeText(*document))) {
        // Links are relative to the navigation document's own folder, which may differ from the
        // package's.
        const std::optional<std::string> target = resolve(link.href, folderOf(*path));
        if (!target) continue;
        std::string key = text::lowercased(*target);
        // The first label for a path stays when several links lead to it. A link without a label
        // adds no title but can still mark the body start.
        if (!link.label.empty()) contents.tocByPath.try_emplace(key, link.label);
        if (!contents.bodyStartPath && text::lowercased(link.attributes).find("bodymatter") != std::string::npos)
            contents.bodyStartPath = std::move(key);
    }
}

void readNCX(BookZip& zip, const EPUBPackage& package, EPUBContents& contents) {
    const OPFItem* item = firstItem(package.opf, isNCXItem);
    const std::optional<std::string> path = item ? resolve(item->href, folderOf(package.path)) : std::nullopt;
    const std::optional<std::string> document = path ? zip.data(*path) : std::nullopt;
    if (!document) return;
    NCXXMLDelegate ncx{std::string(folderOf(*path))};
    // Replaces the whole map, which is harmless to earlier titles only because the caller checks
    // that it is empty. The body start is left alone.
    if (readXML(*document, ncx) != XMLReadEnd::declaresEntities) contents.tocByPath = std::move(ncx.tocByPath);
}

}  // namespace

EPUBContents epubContents(BookZip& zip, const EPUBPackage& package) {
    EPUBContents contents;
    readNavigation(zip, package, contents);
    if (contents.tocByPath.empty()) readNCX(zip, package, contents);
    if (!contents.bodyStartPath && package.opf.guideTextHref) {
        if (const auto path = resolve(*package.opf.guideTextHref, folderOf(package.path)))
            contents.bodyStartPath = text::lowercased(*path);
    }
    return contents;
}

}  // namespace tolvex::BookParsers
