/*
 * Builds a book from the text of a PDF's pages and its outline. Each page is split into lines, the
 * running lines are worked out from all pages together, and PDFCollector joins what is left into
 * paragraphs while noting where each page begins. Chapters come from the first source that yields
 * some: the outline, then headings, then fixed page ranges. The body start comes from the
 * outline's chapters or, when they settle none, from the first opening page that reads as body
 * text.
 */
#include "Books/Formats/PDFBook.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "Books/BookLabels.hpp"
#include "Books/BookParseError.hpp"
#include "Books/BookStructure.hpp"
#include "Books/BookText.hpp"
#include "Books/BookTextBudget.hpp"
#include "Books/Formats/PDFPageText.hpp"
#include "Books/Formats/PDFRunningLines.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t longestHeadingChapter = 90;
constexpr std::int64_t closestHeadingChapters = 3;
constexpr std::int64_t bodyChapterCharacters = 250;
constexpr std::size_t bodyScanPages = 20;
constexpr std::size_t longestShortPage = 259;
constexpr std::size_t longestNoticePage = 899;
constexpr std::size_t fewestContentsLines = 4;
constexpr double contentsLineShare = 0.35;

// The lines of one page, split at CR LF, CR and LF, without spaces and tabs at either end; empty lines stay.
std::vector<std::string> pageLines(std::string_view page) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The loop runs one step past the last character so that the final line is closed too:
    // "a\r\nb" gives "a" and "b", and an empty page gives one empty line.
    for (std::size_t at = 0; at <= page.size(); ++at) {
        if (at < page.size() && page[at] != '\n' && page[at] != '\r') continue;
        lines.emplace_back(text::trimmedHorizontalSpace(page.substr(from, at - from)));
        if (at + 1 < page.size() && page[at] == '\r' && page[at + 1] == '\n') ++at;
        from = at + 1;
    }
    return lines;
}

// The views point into `lines`, which has to outlive them.
std::vector<std::string_view> nonEmpty(const std::vector<std::string>& lines) {
    std::vector<std::string_view> kept;
    for (const std::string& line : lines)
        if (!line.empty()) kept.push_back(line);
    return kept;
}

// The page's lines between its running lines, page numbers and empty lines at the top and at the bottom.
std::vector<std::string> keptLines(const std::vector<std::string>& lines, std::size_t page,
                                   const PDFRunningLines& running) {
    const auto dropped = [&](const std::string& line, PDFRunningLines::End end) {
        return line.empty() || isPDFPageNumberLine(line) || running.drops(page, line, end);
    };
    // Only the two ends are trimmed, so a bare number in the middle of a page stays. The second
    // loop stops at `first`, which leaves an empty range when every line is dropped.
    auto first = lines.begin();
    auto last = lines.end();
    while (first != last && dropped(*first, PDFRunningLines::End::top)) ++first;
    while (last != first && dropped(*(last - 1), PDFRunningLines::End::bottom)) --last;
    return {first, last};
}

// Both the count and the share must hold: 4 matches in 11 non-empty lines pass (0.36), 4 in 12 do
// not (0.33).
bool isContentsPage(const std::vector<std::string_view>& lines) {
    const auto matches = static_cast<std::size_t>(std::ranges::count_if(lines, isPDFContentsLine));
    return !lines.empty() && matches >= fewestContentsLines &&
           static_cast<double>(matches) / static_cast<double>(lines.size()) >= contentsLineShare;
}

// Builds the book page by page.
class PDFCollector {
public:
    explicit PDFCollector(std::size_t pageCount) : pageCount_(static_cast<std::int64_t>(pageCount)) {}

    // Pages have to be added in order, once each, because the number of texts stored so far serves
    // as the index of this page.
    void addPage(const std::vector<std::string>& lines, const PDFRunningLines& running) {
        std::string pageText = joinPDFPageLines(keptLines(lines, pageTexts_.size(), running));
        // Noted before the page's paragraphs are added, and for pages without text as well. Such a
        // page points at the first paragraph of the next page that has text, or at the paragraph
        // count when none follows, which is why the readers of this list compare it with that
        // count.
        pageFirstParagraph_.push_back(std::ssize(paragraphs_));
        std::size_t from = 0;
        while (from <= pageText.size()) {
            // Without a further blank line the end is the page's size, and `from` then moves past
            // it and ends the loop: for "a\n\nb" the ends are 1 and 4, and `from` goes 0, 3, 6.
            const std::size_t end = std::min(pageText.find("\n\n", from), pageText.size());
            // White-space runs as one space, trimmed: a scan, since the pattern engine gives up on a long run.
            std::string paragraph =
                text::joined(text::whitespaceWords(std::string_view(pageText).substr(from, end - from)), " ");
            from = end + 2;
            if (paragraph.empty()) continue;
            budget_.add(static_cast<std::int64_t>(text::utf16Length(paragraph)));
            // Worked out before the next line moves the paragraph away.
            const bool heading = BookText::looksLikeHeading(paragraph);
            paragraphs_.push_back({std::ssize(paragraphs_), 0, std::move(paragraph), heading, false});
        }
        pageTexts_.push_back(std::move(pageText));
    }

    bool empty() const { return paragraphs_.empty(); }

    // Chapters at the outline's entries, and the body start they settle (0 when they settle none).
    std::int64_t chaptersFromOutline(const std::vector<PDFOutlineEntry>& outline) {
        std::unordered_set<std::int64_t> starts;
        for (const PDFOutlineEntry& entry : outline) {
            if (entry.pageIndex < 0 || entry.pageIndex >= pageCount_) continue;
            const std::int64_t start = pageFirstParagraph_[static_cast<std::size_t>(entry.pageIndex)];
            // A start equal to the paragraph count means no text from that page on. Of several
            // entries that lead to the same paragraph, the first in the outline's order gives the
            // title, since the others would leave empty chapters.
            if (start >= std::ssize(paragraphs_) || !starts.insert(start).second) continue;
            chapters_.push_back({0, entry.title, start, false});
        }
        std::ranges::stable_sort(chapters_, {}, &BookChapter::startParagraph);
        // An outline need not follow the page order, so the numbers are given only after the sort.
        for (std::size_t at = 0; at < chapters_.size(); ++at) chapters_[at].id = static_cast<std::int64_t>(at);
        if (chapters_.empty()) return 0;
        return BookStructure::firstSubstantialChapterStart(chapters_, paragraphs_, bodyChapterCharacters,
                                                           std::numeric_limits<std::int64_t>::max());
    }

    // Distance is measured from the last chapter taken, not the last heading seen: after a chapter
    // at paragraph 10, headings at 11 and 12 are passed over and one at 13 opens the next.
    void chaptersFromHeadings() {
        for (const BookParagraph& paragraph : paragraphs_) {
            if (!paragraph.isHeading || text::graphemeCount(paragraph.text) > longestHeadingChapter) continue;
            if (!chapters_.empty() && paragraph.id - chapters_.back().startParagraph < closestHeadingChapters) continue;
            chapters_.push_back({std::ssize(chapters_), paragraph.text, paragraph.id, false});
        }
    }

    void chaptersFromPageRanges() {
        // Up to 30 pages are cut into tens, longer documents into fifteens: 40 pages give the
        // ranges 1 to 15, 16 to 30 and 31 to 40.
        const std::int64_t step = pageCount_ < 31 ? 10 : 15;
        for (std::int64_t index = 0; index < pageCount_; index += step) {
            const std::int64_t start = pageFirstParagraph_[static_cast<std::size_t>(index)];
            // When a range holds no text, the next one starts at the same paragraph and is
            // skipped, so that text stands under the earlier range's label.
            if (start >= std::ssize(paragraphs_) || (!chapters_.empty() && start == chapters_.back().startParagraph))
                continue;
            chapters_.push_back({std::ssize(chapters_),
                                 BookLabels::current().pages(index + 1, std::min(index + step, pageCount_)), start,
                                 false});
        }
    }

    bool hasChapters() const { return !chapters_.empty(); }

    // The first paragraph of the first of the opening pages that reads as body text, else 0.
    std::int64_t bodyStartByPages(const std::vector<std::vector<std::string>>& pages) const {
        // `pages` must be the list the collector was filled from, since its indexes are used on
        // the per-page lists too.
        const std::size_t scan = std::min(pages.size(), bodyScanPages);
        for (std::size_t page = 0; page < scan; ++page)
            if (isBodyPage(nonEmpty(pages[page]), pageTexts_[page], pageFirstParagraph_[page]))
                return pageFirstParagraph_[page];
        return 0;
    }

    // Callable only on an rvalue, because it moves the chapters and paragraphs out of the
    // collector.
    ParsedBook book(std::string title, std::optional<std::string> author, std::int64_t bodyStart) && {
        return {std::move(title), std::move(author), "", std::move(chapters_), std::move(paragraphs_), bodyStart};
    }

private:
    bool isBodyPage(const std::vector<std::string_view>& lines, const std::string& pageText,
                    std::int64_t firstParagraph) const {
        if (isContentsPage(lines)) return false;
        const std::size_t characters = text::graphemeCount(pageText);
        if (characters <= longestShortPage) return false;
        if (characters <= longestNoticePage && BookText::isCopyrightOrCatalogText(pageText)) return false;
        if (!lines.empty() && BookText::isFrontMatterTitle(lines.front())) return false;
        return firstParagraph < std::ssize(paragraphs_);
    }

    std::int64_t pageCount_;
    TextBudget budget_;
    std::vector<BookParagraph> paragraphs_;
    std::vector<BookChapter> chapters_;
    // This list and pageTexts_ hold one element per page added. The chapter methods index by page
    // up to pageCount_, so they may run only after all pages are in.
    std::vector<std::int64_t> pageFirstParagraph_;
    std::vector<std::string> pageTexts_;
};

}  // namespace

ParsedBook pdf(const std::vector<std::string>& pages, const std::vector<PDFOutlineEntry>& outline,
               std::string_view title, const std::optional<std::string>& author, std::string_view fallbackTitle) {
    if (pages.empty()) throw BookParseError::emptyText(std::string(PDFMessages::noPages));
    std::vector<std::vector<std::string>> lines;
    lines.reserve(pages.size());
    for (const std::string& page : pages) lines.push_back(pageLines(page));
    // Takes the lines of all pages, so the splitting is a pass of its own before any page is
    // collected.
    const PDFRunningLines running(lines);

    PDFCollector collector(pages.size());
    for (const std::vector<std::string>& page : lines) collector.addPage(page, running);
    // From here on there is at least one paragraph, so chaptersFromPageRanges(), if it comes to
    // that, is sure to open a chapter at paragraph 0.
    if (collector.empty()) throw BookParseError::emptyText(std::string(PDFMessages::noTextLayer));

    std::int64_t bodyStart = collector.chaptersFromOutline(outline);
    if (!collector.hasChapters()) collector.chaptersFromHeadings();
    if (!collector.hasChapters()) collector.chaptersFromPageRanges();
    // A body start of 0 from the outline cannot be told from none, so the pages decide in both
    // cases.
    if (bodyStart == 0) bodyStart = collector.bodyStartByPages(lines);

    std::optional<std::string> bookAuthor;
    if (author && !author->empty()) bookAuthor = *author;
    return std::move(collector).book(usablePDFTitle(title).value_or(std::string(fallbackTitle)), std::move(bookAuthor),
                                     bodyStart);
}

std::optional<std::string> usablePDFTitle(std::string_view title) {
    static const text::Regex officePrefix("^Microsoft (Word|PowerPoint|Excel) - ");
    static const text::Regex placeholder(
        "^(untitled|untitled document|document\\d*|unbenannt|sans titre|без названия|bez tytułu)$");
    static const text::Regex fileName("\\.(pdf|docx?|rtf|txt|md|odt|pages|html?|tex|indd|epub|fb2)$");
    std::string cleaned = text::trimmed(title);
    // The prefix goes before the other tests, so that a file name behind it is still recognised:
    // what remains as "report.docx" is refused, while "Annual report" is kept.
    if (const std::optional<text::RegexMatch> prefix = officePrefix.firstMatch(cleaned))
        cleaned.erase(prefix->begin(), prefix->end() - prefix->begin());
    if (cleaned.empty()) return std::nullopt;
    // The two patterns are written in lower case and so meet a lowered copy, which refuses
    // "Document12"; a title that passes is returned with its capitals.
    const std::string lowered = text::lowercased(cleaned);
    if (placeholder.search(lowered) || fileName.search(lowered)) return std::nullopt;
    return cleaned;
}

}  // namespace tolvex::BookParsers
