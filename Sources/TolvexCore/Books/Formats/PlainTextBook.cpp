#include "Books/Formats/PlainTextBook.hpp"

#include <algorithm>
#include <unordered_set>

#include "Books/BookLabels.hpp"
#include "Books/BookText.hpp"
#include "Books/BookTextBudget.hpp"
#include "Books/Markup/MarkdownBlocks.hpp"
#include "Books/Markup/MarkdownInline.hpp"
#include "Books/Markup/MarkdownLine.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t fewestLinesToRepair = 20;
constexpr std::size_t linesPerBlankLine = 20;
constexpr std::size_t longLineCharacters = 101;
constexpr std::int64_t frontMatterScan = 20;
constexpr std::size_t longestNotice = 320;
constexpr std::size_t bodyParagraphCharacters = 120;
// The most chapters one book gets: far above any real book's contents, and low enough that a file of nothing but
// headings stays a book of a size the reader can hold; later headings stay headings inside the last chapter.
constexpr std::ptrdiff_t maxPlainTextChapters = 10'000;

std::vector<std::string_view> piecesBetween(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        pieces.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return pieces;
        from = at + separator.size();
    }
}

std::string withUnixLineEnds(std::string_view text) {
    if (text.find('\r') == std::string_view::npos) return std::string(text);
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            result += text[at];
        } else {
            result += '\n';
            if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
        }
    }
    return result;
}

// The end of the start line of an electronic library's edition: its three asterisks, the words naming the start,
// and the last three asterisks on the line where the words end.
std::optional<std::size_t> boilerplateStartEnd(std::string_view text) {
    static const text::Regex words("\\*\\*\\*\\s*START OF (?:THIS|THE) PROJECT GUTENBERG",
                                   text::RegexOption::caseInsensitive);
    text::RegexCursor cursor(words, text);
    while (const auto match = cursor.next()) {
        const std::size_t lineEnd = std::min(text.find('\n', match->end()), text.size());
        const std::size_t stars = text.substr(match->end(), lineEnd - match->end()).rfind("***");
        if (stars != std::string_view::npos) return match->end() + stars + 3;
    }
    return std::nullopt;
}

// Whether the text holds the library's name in any letter case: both markers need it, and a text without it is
// spared the pattern searches, which cost far more than a byte scan on a large book.
bool namesTheLibrary(std::string_view text) {
    constexpr std::string_view name = "project gutenberg";
    const auto sameLetter = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; };
    return std::search(text.begin(), text.end(), name.begin(), name.end(), sameLetter) != text.end();
}

std::string_view withoutBoilerplate(std::string_view text) {
    if (!namesTheLibrary(text)) return text;
    static const text::Regex endMarker("\\*\\*\\*\\s*END OF (?:THIS|THE) PROJECT GUTENBERG",
                                       text::RegexOption::caseInsensitive);
    if (const auto start = boilerplateStartEnd(text)) text.remove_prefix(*start);
    if (const auto end = endMarker.firstMatch(text)) text = text.substr(0, end->begin());
    return text;
}

bool startsIndented(std::string_view line) {
    return line.starts_with(' ') || line.starts_with('\t') || line.starts_with("\u3000");
}

// A Markdown text as it reads: inline marks, comments and references gone, entities decoded, white space single.
std::string markdownText(std::string_view raw, const std::unordered_set<std::string>& labels) {
    if (raw.empty()) return {};
    const std::string stripped = stripMarkdownInline(text::joined(text::whitespaceWords(raw), " "), labels);
    return text::joined(text::whitespaceWords(stripped), " ");
}

// A table row's cells in one line, the empty ones left out; "; " between cells unless a cell ends a clause itself.
std::string markdownRow(const std::vector<std::string>& cells, const std::unordered_set<std::string>& labels) {
    std::string row;
    for (const std::string& cell : cells) {
        const std::string text = markdownText(cell, labels);
        if (text.empty()) continue;
        if (!row.empty()) row += std::string_view(".,;:!?").find(row.back()) == std::string_view::npos ? "; " : " ";
        row += text;
    }
    return row;
}

// Collects the paragraphs and chapters of one reading.
class PlainTextCollector {
public:
    // The lines of one block of plain text.
    void addLine(std::string_view line) { pending_.emplace_back(text::trimmedHorizontalSpace(line)); }

    void flush() {
        std::string paragraph = text::joined(text::whitespaceWords(text::joined(pending_, " ")), " ");
        pending_.clear();
        addParagraph(std::move(paragraph), true);
    }

    // One block of a Markdown text; its chapters come from its headings, and from ordinary paragraphs that read
    // as chapter headings, never from code, list items or table rows.
    void addBlock(const MarkdownBlock& block, const std::unordered_set<std::string>& labels) {
        switch (block.kind) {
            case MarkdownBlock::Kind::heading:
                return addMarkdownHeading(markdownText(block.text, labels));
            case MarkdownBlock::Kind::code:
                return addParagraph(text::joined(text::whitespaceWords(block.text), " "), false);
            case MarkdownBlock::Kind::tableRow:
                return addParagraph(markdownRow(block.cells, labels), false);
            case MarkdownBlock::Kind::paragraph:
            case MarkdownBlock::Kind::listItem:
                return addParagraph(markdownText(block.text, labels), block.kind == MarkdownBlock::Kind::paragraph);
        }
    }

    ParsedBook book(const std::string& fallbackTitle) && {
        if (!paragraphs_.empty() && chapters_.empty())
            chapters_.push_back({0, fallbackTitle.empty() ? BookLabels::current().text : fallbackTitle, 0, false});
        const std::int64_t bodyStart = frontMatterEnd(paragraphs_, frontMatterScan);
        return {fallbackTitle, std::nullopt, "", std::move(chapters_), std::move(paragraphs_), bodyStart};
    }

private:
    void addParagraph(std::string paragraph, bool mayBeHeading) {
        if (paragraph.empty()) return;
        budget_.add(static_cast<std::int64_t>(text::utf16Length(paragraph)));
        const bool heading = mayBeHeading && BookText::looksLikeHeading(paragraph);
        if (heading) openChapter(paragraph);
        append(std::move(paragraph), heading);
    }

    // A Markdown heading that opens a chapter is not counted against the budget; past the chapter cap it is text
    // of the last chapter like any other, and counted.
    void addMarkdownHeading(std::string title) {
        if (title.empty()) return;
        if (!openChapter(title)) budget_.add(static_cast<std::int64_t>(text::utf16Length(title)));
        append(std::move(title), true);
    }

    // Whether a chapter was opened: none past the cap.
    bool openChapter(const std::string& title) {
        if (std::ssize(chapters_) >= maxPlainTextChapters) return false;
        chapters_.push_back({std::ssize(chapters_), title, std::ssize(paragraphs_), false});
        return true;
    }

    void append(std::string paragraph, bool heading) {
        const std::int64_t chapter = chapters_.empty() ? 0 : std::ssize(chapters_) - 1;
        paragraphs_.push_back({std::ssize(paragraphs_), chapter, std::move(paragraph), heading, false});
    }

    TextBudget budget_;
    std::vector<BookChapter> chapters_;
    std::vector<BookParagraph> paragraphs_;
    std::vector<std::string> pending_;
};

}  // namespace

ParsedBook plainText(std::string_view text, bool markdown, const std::string& fallbackTitle) {
    const std::string unixText = withUnixLineEnds(text);
    const std::string_view book = withoutBoilerplate(unixText);
    PlainTextCollector collector;
    if (markdown) {
        const std::unordered_set<std::string> labels = MarkdownLine::linkLabels(book);
        markdownBlocks(book, [&](const MarkdownBlock& block) { collector.addBlock(block, labels); });
        return std::move(collector).book(fallbackTitle);
    }
    const std::string repaired = withParagraphBreaks(book);
    for (const std::string_view block : piecesBetween(repaired, "\n\n")) {
        for (const std::string_view line : piecesBetween(block, "\n")) collector.addLine(line);
        collector.flush();
    }
    return std::move(collector).book(fallbackTitle);
}

std::string withParagraphBreaks(std::string_view text) {
    const std::vector<std::string_view> lines = piecesBetween(text, "\n");
    std::size_t filled = 0;
    std::size_t indented = 0;
    std::size_t characters = 0;
    for (const std::string_view line : lines) {
        if (text::trimmedHorizontalSpace(line).empty()) continue;
        ++filled;
        indented += startsIndented(line);
        characters += text::graphemeCount(line);
    }
    if (filled <= fewestLinesToRepair || (lines.size() - filled) * linesPerBlankLine >= filled)
        return std::string(text);
    std::string result;
    result.reserve(text.size() * 2);
    if (5 * indented > filled && 10 * indented < 9 * filled) {
        for (std::size_t at = 0; at < lines.size(); ++at) {
            if (at > 0) result += '\n';
            if (startsIndented(lines[at])) result += '\n';
            result += lines[at];
        }
        return result;
    }
    if (characters / filled < longLineCharacters) return std::string(text);
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (at > 0) result += "\n\n";
        result += lines[at];
    }
    return result;
}

std::int64_t frontMatterEnd(const std::vector<BookParagraph>& paragraphs, std::int64_t scan) {
    std::int64_t end = 0;
    const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(scan, 0, std::ssize(paragraphs)));
    for (std::size_t at = 0; at < count; ++at) {
        const BookParagraph& paragraph = paragraphs[at];
        const std::size_t characters = text::graphemeCount(paragraph.text);
        if (BookText::isFrontMatterTitle(paragraph.text) ||
            (characters < longestNotice && BookText::isCopyrightOrCatalogText(paragraph.text))) {
            end = paragraph.id + 1;
        } else if (!paragraph.isHeading && characters >= bodyParagraphCharacters) {
            break;
        }
    }
    return end < std::ssize(paragraphs) ? end : 0;
}

}  // namespace tolvex::BookParsers
