/*
 * Builds a book from a DOCX archive: the main document part gives the paragraphs, and the optional
 * core properties give the title and author. The XML receiver first gathers all text blocks, then
 * DOCXCollector sorts them into paragraphs and chapters in document order. The collector's book
 * method is called last, since it moves the gathered contents out.
 */
#include "Books/DOCXBook.hpp"

#include <optional>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/BookText.hpp"
#include "Books/BookZip.hpp"
#include "Books/CorePropsXMLDelegate.hpp"
#include "Books/DOCXParserDelegate.hpp"
#include "Books/PlainTextBook.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::int64_t docxMemberBytes = 64LL * 1024 * 1024;
constexpr std::int64_t docxTotalBytes = 512LL * 1024 * 1024;
constexpr std::size_t longestChapterTitle = 100;
constexpr std::int64_t docxFrontMatterScan = 25;

struct CoreProperties {
    std::string title;
    std::optional<std::string> author;
};

// Missing, declaring entities or malformed properties cost nothing but the title and the author.
CoreProperties coreProperties(const std::optional<std::string>& part) {
    if (!part) return {};
    CorePropsXMLDelegate receiver;
    // Any other end of the reading keeps what the receiver had gathered by then.
    if (readXML(*part, receiver) == XMLReadEnd::declaresEntities) return {};
    CoreProperties properties{receiver.title(), std::nullopt};
    if (!receiver.creator().empty()) properties.author = receiver.creator();
    return properties;
}

// Expects a style already in lower case. "heading1" matches by its part, while "title" and
// "subtitle" must match whole.
bool isStyleHeading(const std::string& style) {
    return style.find("heading") != std::string::npos || style == "title" || style == "subtitle";
}

// Collects the paragraphs and chapters of one document.
class DOCXCollector {
public:
    void add(const DOCXParserDelegate::Block& block) {
        std::string text = text::trimmed(block.text);
        if (text.empty()) return;
        const std::string style = text::lowercased(block.style);
        // Tested before the heading check, because "tocheading" contains "heading" and would
        // otherwise open a chapter.
        if (style.starts_with("toc")) return;
        const bool heading = isStyleHeading(style) || BookText::looksLikeHeading(text);
        // The chapter is added before its paragraph, so its start index is that of the heading
        // itself. A heading of more than 100 graphemes stays marked as one but opens no chapter.
        if (heading && text::graphemeCount(text) <= longestChapterTitle)
            chapters_.push_back({std::ssize(chapters_), text, std::ssize(paragraphs_), false});
        // Paragraphs ahead of the first chapter also get 0: with two of them before the first
        // heading, chapter 0 starts at paragraph 2 though paragraphs 0 and 1 carry its number.
        const std::int64_t chapter = chapters_.empty() ? 0 : std::ssize(chapters_) - 1;
        paragraphs_.push_back({std::ssize(paragraphs_), chapter, std::move(text), heading, false});
    }

    ParsedBook book(CoreProperties properties, const std::string& fallbackTitle) && {
        std::string title = properties.title.empty() ? fallbackTitle : std::move(properties.title);
        // Without headings every paragraph already has chapter 0, so this one chapter covers them
        // all.
        if (chapters_.empty() && !paragraphs_.empty()) chapters_.push_back({0, title, 0, false});
        // Must be computed before the return moves paragraphs_ away.
        const std::int64_t bodyStart = frontMatterEnd(paragraphs_, docxFrontMatterScan);
        return {std::move(title),     std::move(properties.author), "",
                std::move(chapters_), std::move(paragraphs_),       bodyStart};
    }

private:
    std::vector<BookChapter> chapters_;
    std::vector<BookParagraph> paragraphs_;
};

}  // namespace

ParsedBook docx(std::string_view data, const std::string& fallbackTitle) {
    BookZip zip(data, docxMemberBytes, docxTotalBytes);
    const std::optional<std::string> document = zip.data("word/document.xml");
    if (!document) throw BookParseError::corrupted(std::string(DOCXMessages::noDocument));
    CoreProperties properties = coreProperties(zip.data("docProps/core.xml"));
    DOCXParserDelegate receiver;
    if (readXML(*document, receiver) == XMLReadEnd::declaresEntities)
        throw BookParseError::corrupted(std::string(DOCXMessages::entities));
    // Passing the budget merely stops the reading; without this check a cut-off book would be
    // returned as if whole.
    if (receiver.overBudget()) throw BookParseError::tooLarge(std::string(BookMessages::tooLarge));
    DOCXCollector collector;
    for (const DOCXParserDelegate::Block& block : receiver.blocks()) collector.add(block);
    return std::move(collector).book(std::move(properties), fallbackTitle);
}

}  // namespace tolvex::BookParsers
