#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/PDFBook.hpp"
#include "support/BookInvariants.hpp"
#include "support/BookPlainInput.hpp"

namespace tolvex::test {

// One input of the PDF fuzz target cut into the reader's arguments: after the first byte (odd: no author), the
// fields between NULs are the title, the author, the outline (lines "page index:title", the index read as a
// signed 64-bit number that saturates) and then one page each.
struct PDFInput {
    std::vector<std::string> pages;
    std::vector<BookParsers::PDFOutlineEntry> outline;
    std::string title;
    std::optional<std::string> author;
};

inline PDFInput pdfInput(std::string_view input) {
    std::vector<std::string> fields;
    for (std::size_t from = 1;;) {
        const std::size_t cut = input.find('\0', from);
        fields.emplace_back(input.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    PDFInput pdf{.pages = {fields.begin() + 3, fields.end()}, .outline = {}, .title = fields[0], .author = {}};
    if (static_cast<unsigned char>(input[0]) % 2 == 0) pdf.author = fields[1];
    for (std::size_t from = 0; from < fields[2].size();) {
        const std::size_t end = std::min(fields[2].find('\n', from), fields[2].size());
        const std::string line = fields[2].substr(from, end - from);
        const std::size_t colon = line.find(':');
        const std::string title = colon == std::string::npos ? "" : line.substr(colon + 1);
        pdf.outline.push_back({title, std::strtoll(line.substr(0, colon).c_str(), nullptr, 10)});
        from = end + 1;
    }
    return pdf;
}

// What is wrong with how the PDF reader took one input of its fuzz target, or empty when nothing is: it must
// refuse the pages as empty or too large, or give a book with every paragraph in chapter 0, chapters by distinct
// increasing starts inside the paragraphs and a body start among them, which the finishing step then turns into a
// book of the finished shape.
inline std::string bookPDFInputProblem(std::string_view input) {
    if (input.empty()) return {};
    const PDFInput pdf = pdfInput(input);
    std::optional<ParsedBook> book;
    try {
        book = BookParsers::pdf(pdf.pages, pdf.outline, pdf.title, pdf.author, "Fallback");
    } catch (const BookParseError& error) {
        const bool expected =
            error.kind() == BookParseError::Kind::emptyText || error.kind() == BookParseError::Kind::tooLarge;
        return expected ? std::string() : "unexpected error: " + error.errorDescription();
    }
    const auto count = static_cast<std::int64_t>(book->paragraphs.size());
    if (book->bodyStartIndex < 0 || book->bodyStartIndex >= count) return "body start outside the paragraphs";
    for (std::size_t at = 0; at < book->chapters.size(); ++at) {
        const BookChapter& chapter = book->chapters[at];
        if (chapter.id != static_cast<std::int64_t>(at)) return "a chapter with another id";
        if (chapter.startParagraph < 0 || chapter.startParagraph >= count) return "a chapter outside the paragraphs";
        if (at > 0 && chapter.startParagraph <= book->chapters[at - 1].startParagraph)
            return "a chapter not after the one before";
    }
    for (const BookParagraph& paragraph : book->paragraphs)
        if (paragraph.chapterIndex != 0 || paragraph.text.empty()) return "a paragraph outside chapter 0 or empty";
    try {
        return brokenBookInvariant(BookParsers::finish(*book, "input.pdf", SilentLanguageRecognizer()));
    } catch (const BookParseError& error) {
        return "finish refused the book: " + error.errorDescription();
    }
}

}  // namespace tolvex::test
