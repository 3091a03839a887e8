#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/BookModel.hpp"

namespace tolvex::BookParsers {

namespace PDFMessages {
inline constexpr std::string_view noPages = "PDF пустой.";
inline constexpr std::string_view noTextLayer =
    "В этом PDF нет текстового слоя (похоже на скан без распознанного текста).";
}  // namespace PDFMessages

// One entry of a document's outline: its title and the page it points to, counted from 0.
struct PDFOutlineEntry {
    std::string title;
    std::int64_t pageIndex = 0;
};

// The most pages a host is expected to extract; the reader does not check it.
inline constexpr std::int64_t maxPDFPages = 10'000;

// A book from the text layer a host extracted from a PDF (the library reads no PDF file): one text per page, its
// lines separated by line breaks, with the outline, the stored title and author. Running headers and footers and
// page numbers go, the lines of each page are joined into paragraphs, and the chapters come from the outline, else
// from chapter headings, else from ranges of pages; the body starts after the front matter and the contents pages.
// Every paragraph is left in chapter 0: the chapters are placed by their start alone, and the host runs the book
// through `finish` before use. Throws emptyText without pages or without any text, and tooLarge past the text
// budget.
ParsedBook pdf(const std::vector<std::string>& pages, const std::vector<PDFOutlineEntry>& outline,
               std::string_view title, const std::optional<std::string>& author, std::string_view fallbackTitle);

// A stored document title fit to show: trimmed, an office program's "Microsoft Word - " prefix removed; none for
// an empty title, a placeholder ("Untitled", "Document3", …) or a file name.
std::optional<std::string> usablePDFTitle(std::string_view title);

}  // namespace tolvex::BookParsers
