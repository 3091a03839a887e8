/*
 * Finds the package document by way of the container and reads it, and supplies the path
 * arithmetic that other EPUB code applies to references. epubPackage locates the root folder,
 * reads the container there, then reads the package it names, and gives up at the first step that
 * fails. The resulting path matters beyond the read: its folder, from folderOf, is the base that
 * resolve needs for every href in the manifest.
 */
#include "Books/Formats/EPUBPackage.hpp"

#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBXMLDelegates.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex::BookParsers {

namespace {

int epubHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text with its percent escapes decoded; none when a "%" is not followed by two hexadecimal digits or the
// decoded bytes are not UTF-8.
std::optional<std::string> percentDecodedReference(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            decoded += text[at];
            continue;
        }
        // Both digits must lie within the text. "%20" gives 2 * 16 + 0 = 32, a space; in "5%" or
        // "%2" the check fails and the whole text is refused, not just the escape.
        const int high = at + 2 < text.size() ? epubHexDigit(text[at + 1]) : -1;
        const int low = high >= 0 ? epubHexDigit(text[at + 2]) : -1;
        if (low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
    }
    // The lossy conversion changes only bytes that are not valid UTF-8, so any difference shows
    // that there were some.
    if (lossyUtf8(decoded) != decoded) return std::nullopt;
    return decoded;
}

// A member read as XML into `receiver`; false when it is missing or declares entities, whether the guard or the
// reader finds the declaration.
bool readEPUBXML(BookZip& zip, std::string_view path, XMLReceiver& receiver) {
    const std::optional<std::string> document = zip.data(path);
    return document && readXML(*document, receiver) != XMLReadEnd::declaresEntities;
}

}  // namespace

// The size check comes first, so a full manifest refuses replacements as well as new items. Adding
// may move the items in memory and so ends the validity of pointers that find has returned.
void OPFManifest::add(OPFItem item) {
    if (items_.size() >= maxItems) return;
    if (const auto held = indexById_.find(item.id); held != indexById_.end()) {
        items_[held->second] = std::move(item);
        return;
    }
    // The size before push_back is the index the new item will get, so this line must come first.
    indexById_.emplace(item.id, items_.size());
    items_.push_back(std::move(item));
}

const OPFItem* OPFManifest::find(std::string_view id) const {
    const auto held = indexById_.find(std::string(id));
    return held == indexById_.end() ? nullptr : &items_[held->second];
}

std::string epubRootFolder(const BookZip& zip) {
    constexpr std::string_view container = "/meta-inf/container.xml";
    std::optional<std::string> folder;
    for (const std::string& path : zip.orderedPaths()) {
        // A container at the root wins even after a folder has been found, so the loop has to see
        // every path.
        if (text::lowercased(path) == container.substr(1)) return {};
        const std::size_t slash = path.find('/');
        // The comparison starts at the first "/", so only a top-level folder matches:
        // "book/META-INF/container.xml" gives "book/", while "a/book/META-INF/container.xml" is
        // passed over.
        if (slash == 0 || slash == std::string::npos || text::lowercased(path.substr(slash)) != container) continue;
        // With two candidate folders neither is chosen, and the archive's root is used.
        if (folder) return {};
        folder = path.substr(0, slash + 1);
    }
    return folder.value_or("");
}

std::optional<EPUBPackage> epubPackage(BookZip& zip) {
    const std::string root = epubRootFolder(zip);
    ContainerXMLDelegate container;
    if (!readEPUBXML(zip, root + "META-INF/container.xml", container) || !container.fullPath) return std::nullopt;
    const std::string path = root + *container.fullPath;
    OPFXMLDelegate package;
    if (!readEPUBXML(zip, path, package)) return std::nullopt;
    return EPUBPackage{path, package.opf()};
}

std::optional<std::string> resolve(std::string_view reference, std::string_view baseDir) {
    // The fragment is cut before decoding, so an escaped "%23" stays part of the file name:
    // "a%23b.xhtml#p" becomes "a#b.xhtml". A reference that is only a fragment ends up empty and
    // gives none.
    reference = reference.substr(0, reference.find('#'));
    std::string path = percentDecodedReference(reference).value_or(std::string(reference));
    if (path.empty() || path.find("://") != std::string::npos) return std::nullopt;
    if (!baseDir.empty()) path = std::string(baseDir) + "/" + path;
    return BookZip::normalizePath(path);
}

std::string fragmentOf(std::string_view reference) {
    const std::size_t hash = reference.find('#');
    if (hash == std::string_view::npos) return {};
    const std::string_view fragment = reference.substr(hash + 1);
    return percentDecodedReference(fragment).value_or(std::string(fragment));
}

// The result has no "/" at its end, which resolve relies on when it joins the parts:
// "OEBPS/content.opf" gives "OEBPS".
std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace tolvex::BookParsers
