/*
 * Builds a book from an EPUB archive: it rejects protected books, locates the package and its
 * table of contents, then walks the spine. The walk turns each readable document that has text
 * into one chapter, with its paragraphs, and keeps a summary of it. Those summaries are complete
 * only after the walk, and the start of the body is worked out from them last. Lower-cased archive
 * paths are the keys that tie the spine, the table of contents and the summaries together.
 */
#include "Books/EPUBBook.hpp"

#include <algorithm>
#include <unordered_set>

#include "Books/BookHTML.hpp"
#include "Books/BookLabels.hpp"
#include "Books/BookParseError.hpp"
#include "Books/BookTextBudget.hpp"
#include "Books/BookTextDecoding.hpp"
#include "Books/BookZip.hpp"
#include "Books/EPUBBodyStart.hpp"
#include "Books/EPUBContents.hpp"
#include "Books/EPUBProtection.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::int64_t epubMemberCap = 64LL * 1024 * 1024;
constexpr std::int64_t epubTotalCap = 512LL * 1024 * 1024;
constexpr std::size_t epubSampleBlocks = 8;

// One walk of the spine: every document read once, in order, into chapters and paragraphs within the text budget.
class EPUBSpineWalk {
public:
    // Only references are kept, so the archive, package and contents must outlive the walk.
    EPUBSpineWalk(BookZip& zip, const EPUBPackage& package, const EPUBContents& contents)
        : zip_(zip), package_(package), contents_(contents) {}

    void walk(ParsedBook& book) {
        for (const std::string& idref : package_.opf.spine) {
            const OPFItem* item = package_.opf.manifest.find(idref);
            // An href is relative to the folder of the package file. A spine entry with no
            // manifest item, or whose href does not resolve, is passed over.
            const std::optional<std::string> path = item ? resolve(item->href, folderOf(package_.path)) : std::nullopt;
            if (!path) continue;
            std::string key = text::lowercased(*path);
            // The path is recorded before the document is read, so a repeated spine entry is
            // skipped even if the first one gave nothing. The archive itself is asked with the
            // path's original case.
            if (!met_.insert(key).second) continue;
            const std::optional<std::string> document = zip_.data(*path);
            if (!document) continue;
            const std::vector<BookHTML::Block> blocks = BookHTML::blocks(decodeText(*document));
            // A document without blocks opens no chapter and uses up no chapter number.
            if (!blocks.empty()) addChapter(book, std::move(key), blocks);
        }
    }

    const std::vector<EPUBDocumentSummary>& summaries() const { return summaries_; }

private:
    std::string chapterTitle(const std::string& key, const std::vector<BookHTML::Block>& blocks,
                             std::int64_t number) const {
        // The table of contents wins, then the first heading, then a numbered label. Only the
        // first heading is considered: if its text is empty, later ones are not tried.
        if (const auto entry = contents_.tocByPath.find(key);
            entry != contents_.tocByPath.end() && !entry->second.empty())
            return entry->second;
        const auto heading = std::ranges::find_if(blocks, &BookHTML::Block::isHeading);
        if (heading != blocks.end() && !heading->text.empty()) return heading->text;
        return BookLabels::current().section(number);
    }

    void addChapter(ParsedBook& book, std::string key, const std::vector<BookHTML::Block>& blocks) {
        const auto chapterId = static_cast<std::int64_t>(book.chapters.size());
        // The start index is taken before any paragraph of this document is added. `key` is moved
        // from here, which is why the title lookup below uses summary.path.
        EPUBDocumentSummary summary{std::move(key), {}, static_cast<std::int64_t>(book.paragraphs.size()), 0, 0, {}};
        summary.title = chapterTitle(summary.path, blocks, chapterId + 1);
        book.chapters.push_back({chapterId, summary.title, summary.startIndex, false});
        for (std::size_t at = 0; at < blocks.size(); ++at) {
            const BookHTML::Block& block = blocks[at];
            // One budget runs across the whole spine and counts UTF-16 units, while charCount
            // below counts graphemes: U+1F600 costs two units but is one character.
            budget_.add(static_cast<std::int64_t>(text::utf16Length(block.text)));
            book.paragraphs.push_back(
                {static_cast<std::int64_t>(book.paragraphs.size()), chapterId, block.text, block.isHeading, false});
            summary.charCount += static_cast<std::int64_t>(text::graphemeCount(block.text));
            if (!block.isHeading) ++summary.nonHeadingCount;
            // The sample is the first eight blocks, headings included, joined by single spaces.
            if (at < epubSampleBlocks) summary.sample += (at == 0 ? "" : " ") + block.text;
        }
        summaries_.push_back(std::move(summary));
    }

    BookZip& zip_;
    const EPUBPackage& package_;
    const EPUBContents& contents_;
    std::unordered_set<std::string> met_;  // lower-cased paths met on the walk
    std::vector<EPUBDocumentSummary> summaries_;
    TextBudget budget_;
};

}  // namespace

ParsedBook epub(std::string_view data, std::string_view fallbackTitle) {
    BookZip zip(data, epubMemberCap, epubTotalCap);
    // Checked before any content is read, so a protected book is reported as such and not as
    // damaged. An encryption file that does not mean DRM lets the reading go on.
    if (const std::optional<std::string> encryption = zip.data("META-INF/encryption.xml");
        encryption && epubEncryptionIsDRM(lossyUtf8(*encryption)))
        throw BookParseError::drmProtected(std::string(EPUBMessages::drmProtected));
    const std::optional<EPUBPackage> package = epubPackage(zip);
    if (!package) throw BookParseError::corrupted(std::string(EPUBMessages::noPackage));
    const EPUBContents contents = epubContents(zip, *package);

    ParsedBook book;
    book.title = package->opf.title.empty() ? std::string(fallbackTitle) : package->opf.title;
    book.author = package->opf.author;
    book.detectedLanguage = package->opf.language;
    EPUBSpineWalk walk(zip, *package, contents);
    walk.walk(book);
    // Has to follow the walk, as the summaries are empty until then.
    book.bodyStartIndex = epubBodyStart(walk.summaries(), contents.bodyStartPath);
    return book;
}

}  // namespace tolvex::BookParsers
