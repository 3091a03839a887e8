/*
 * Builds a book from an EPUB archive in a fixed order: protection check, package, contents, a walk
 * of the spine, then chapters and body start. The walk fills the paragraphs and records for each
 * document with text a place, used to make chapters, and a summary, used to find the body.
 * Lower-cased archive paths tie the spine, the contents and these records together. Paragraphs get
 * their chapter last, once the chapters are known.
 */
#include "Books/Formats/EPUBBook.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Books/BookLabels.hpp"
#include "Books/BookParseError.hpp"
#include "Books/BookTextBudget.hpp"
#include "Books/BookTextDecoding.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBBodyStart.hpp"
#include "Books/Formats/EPUBChapters.hpp"
#include "Books/Formats/EPUBContents.hpp"
#include "Books/Formats/EPUBProtection.hpp"
#include "Books/Markup/BookHTML.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::int64_t epubMemberCap = 64LL * 1024 * 1024;
constexpr std::int64_t epubTotalCap = 512LL * 1024 * 1024;
constexpr std::size_t epubSampleBlocks = 8;

// Whether a spine item is read as text: XHTML or HTML by its media type, or by its name when it has none; a
// picture or an archive in the spine is no text.
bool isEPUBTextItem(const OPFItem& item, std::string_view path) {
    std::string type = text::lowercased(item.mediaType);
    // Parameters after the semicolon are cut off: "text/html; charset=utf-8" is compared as
    // "text/html". Without a semicolon the whole type is kept.
    type = text::trimmed(std::string_view(type).substr(0, type.find(';')));
    if (!type.empty()) return type == "application/xhtml+xml" || type == "text/html" || type == "text/x-oeb1-document";
    const std::string name = text::lowercased(path);
    return name.ends_with(".xhtml") || name.ends_with(".html") || name.ends_with(".htm") || name.ends_with(".xml");
}

// The lower-cased archive paths the spine names.
std::vector<std::string> epubSpinePaths(const EPUBPackage& package) {
    std::vector<std::string> paths;
    for (const std::string& idref : package.opf.spine) {
        const OPFItem* item = package.opf.manifest.find(idref);
        // An idref missing from the manifest, or an address that doesn't resolve, is left out; the
        // walk skips the same items.
        if (const auto path = item ? resolve(item->href, folderOf(package.path)) : std::nullopt)
            paths.push_back(text::lowercased(*path));
    }
    return paths;
}

// One walk of the spine: every text document read once, in order, into paragraphs within the text budget, noting
// where the contents' entries land.
class EPUBSpineWalk {
public:
    // Copies what it needs from the contents, so they must be in their final state by now. The
    // archive and the package are kept by reference and must outlive the walk.
    EPUBSpineWalk(BookZip& zip, const EPUBPackage& package, const EPUBContents& contents)
        : zip_(zip), package_(package) {
        for (const EPUBContentsEntry& entry : contents.entries) {
            // When several entries point into one document, the first one's title names it.
            titleByPath_.try_emplace(entry.path, entry.title);
            if (!entry.fragment.empty()) wantedIds_[entry.path].insert(entry.fragment);
        }
    }

    void walk(ParsedBook& book) {
        for (const std::string& idref : package_.opf.spine) {
            const OPFItem* item = package_.opf.manifest.find(idref);
            const std::optional<std::string> path = item ? resolve(item->href, folderOf(package_.path)) : std::nullopt;
            if (!path) continue;
            std::string key = text::lowercased(*path);
            // The path is marked as met before its type is checked or its data read, so a document
            // listed twice in the spine adds its text once. The comparison ignores case, while the
            // archive is asked for the path as written.
            if (!met_.insert(key).second || !isEPUBTextItem(*item, *path)) continue;
            const std::optional<std::string> document = zip_.data(*path);
            // A spine document that the archive doesn't give is skipped, and the rest of the book
            // is still read.
            if (!document) continue;
            const auto wanted = wantedIds_.find(key);
            BookHTML::AnchoredBlocks read =
                BookHTML::blocks(decodeText(*document), wanted == wantedIds_.end() ? noIds_ : wanted->second);
            // Documents without blocks leave neither a place nor a summary, and so don't count in
            // the section numbers.
            if (!read.blocks.empty()) addDocument(book, std::move(key), read);
        }
    }

    const std::vector<EPUBDocumentSummary>& summaries() const { return summaries_; }
    const std::vector<EPUBDocumentPlace>& places() const { return places_; }

private:
    // The document's own title: its first contents entry's, else its first heading's, else its number.
    std::string documentTitle(const std::string& path, const std::vector<BookHTML::Block>& blocks) const {
        if (const auto entry = titleByPath_.find(path); entry != titleByPath_.end()) return entry->second;
        const auto heading = std::ranges::find_if(blocks, &BookHTML::Block::isHeading);
        return heading == blocks.end() ? BookLabels::current().section(std::ssize(places_) + 1) : heading->text;
    }

    void addDocument(ParsedBook& book, std::string key, const BookHTML::AnchoredBlocks& read) {
        const auto startIndex = std::ssize(book.paragraphs);
        EPUBDocumentPlace place{key, startIndex, documentTitle(key, read.blocks), {}};
        // Anchors turn from block numbers within the document into paragraph numbers within the
        // book: in a document starting at paragraph 40, an anchor at block 3 becomes 43. This
        // holds because the loop below adds exactly one paragraph per block.
        for (const auto& [id, block] : read.anchors)
            place.anchors.emplace(id, startIndex + static_cast<std::int64_t>(block));
        // The key is moved here, after the place has taken its copy; the title is copied because
        // the place still needs it.
        EPUBDocumentSummary summary{std::move(key), place.title, startIndex, 0, 0, {}};
        for (std::size_t at = 0; at < read.blocks.size(); ++at) {
            const BookHTML::Block& block = read.blocks[at];
            // One budget serves the whole walk and counts UTF-16 units, while the summary's
            // charCount counts graphemes.
            budget_.add(static_cast<std::int64_t>(text::utf16Length(block.text)));
            // Chapter 0 is provisional: the chapters don't exist yet, and placeEPUBParagraphs sets
            // the real index.
            book.paragraphs.push_back({std::ssize(book.paragraphs), 0, block.text, block.isHeading, false});
            summary.charCount += static_cast<std::int64_t>(text::graphemeCount(block.text));
            if (!block.isHeading) ++summary.nonHeadingCount;
            if (at < epubSampleBlocks) summary.sample += (at == 0 ? "" : " ") + block.text;
        }
        places_.push_back(std::move(place));
        summaries_.push_back(std::move(summary));
    }

    BookZip& zip_;
    const EPUBPackage& package_;
    std::unordered_map<std::string, std::string> titleByPath_;                    // by lower-cased path
    std::unordered_map<std::string, std::unordered_set<std::string>> wantedIds_;  // by lower-cased path
    const std::unordered_set<std::string> noIds_;
    std::unordered_set<std::string> met_;  // lower-cased paths met on the walk
    std::vector<EPUBDocumentSummary> summaries_;
    std::vector<EPUBDocumentPlace> places_;
    TextBudget budget_;
};

// Every paragraph in the last chapter that starts at or before it.
void placeEPUBParagraphs(ParsedBook& book) {
    std::size_t chapter = 0;
    for (BookParagraph& paragraph : book.paragraphs) {
        while (chapter + 1 < book.chapters.size() && book.chapters[chapter + 1].startParagraph <= paragraph.id)
            ++chapter;
        paragraph.chapterIndex = static_cast<std::int64_t>(chapter);
    }
}

}  // namespace

ParsedBook epub(std::string_view data, std::string_view fallbackTitle) {
    BookZip zip(data, epubMemberCap, epubTotalCap);
    // Checked before the package is read, so a protected book is reported as protected even if its
    // package is also unreadable. Without an encryption file the check is passed over.
    if (const std::optional<std::string> encryption = zip.data(epubRootFolder(zip) + "META-INF/encryption.xml");
        encryption && epubEncryptionIsDRM(lossyUtf8(*encryption)))
        throw BookParseError::drmProtected(std::string(EPUBMessages::drmProtected));
    const std::optional<EPUBPackage> package = epubPackage(zip);
    if (!package) throw BookParseError::corrupted(std::string(EPUBMessages::noPackage));
    EPUBContents contents = epubContents(zip, *package);
    // Has to come before the walk is constructed, which takes its titles and wanted ids from these
    // entries.
    landEPUBEntries(contents, epubSpinePaths(*package));

    ParsedBook book;
    book.title = package->opf.title.empty() ? std::string(fallbackTitle) : package->opf.title;
    book.author = package->opf.author;
    book.detectedLanguage = package->opf.language;
    EPUBSpineWalk walk(zip, *package, contents);
    walk.walk(book);
    // Needs the finished walk, since the places hold paragraph numbers that exist only after the
    // documents are read.
    book.chapters = epubChapters(walk.places(), contents, book.paragraphs);
    placeEPUBParagraphs(book);
    book.bodyStartIndex = epubBodyStart(walk.summaries(), contents.bodyStartPath);
    return book;
}

}  // namespace tolvex::BookParsers
