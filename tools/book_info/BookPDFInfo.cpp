// book_pdf_info PAGES [OUTLINE]: the book the books library makes of a PDF's text layer as a host extracts it, as
// one JSON line (its stored form, or {"error", "message"}). PAGES holds the page texts separated by form feeds, as
// pdftotext writes them; OUTLINE, when given, one outline entry a line: its page (counted from 1), a tab, its title.

#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Books/BookJSON.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/PDFBook.hpp"
#include "Files/FileBytes.hpp"

namespace {

using nlohmann::json;

// The page texts: pdftotext ends every page, the last one included, with a form feed.
std::vector<std::string> pdfPages(const std::string& text) {
    std::vector<std::string> pages;
    std::istringstream stream(text);
    for (std::string page; std::getline(stream, page, '\f');) pages.push_back(page);
    return pages;
}

std::vector<tolvex::BookParsers::PDFOutlineEntry> pdfOutline(const std::string& text) {
    std::vector<tolvex::BookParsers::PDFOutlineEntry> outline;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        outline.push_back({line.substr(tab + 1), std::atoll(line.substr(0, tab).c_str()) - 1});
    }
    return outline;
}

json pdfBookInfo(const std::string& pagesFile, const std::string& outlineFile) {
    try {
        const std::string outline = outlineFile.empty() ? std::string() : tolvex::readFileBytes(outlineFile);
        const tolvex::ParsedBook book = tolvex::BookParsers::pdf(pdfPages(tolvex::readFileBytes(pagesFile)),
                                                                 pdfOutline(outline), "", std::nullopt, "");
        return tolvex::toJson(tolvex::BookParsers::finish(book, pagesFile));
    } catch (const tolvex::BookParseError& error) {
        return {{"error", tolvex::kindName(error.kind())}, {"message", error.errorDescription()}};
    } catch (const std::system_error& error) {
        return {{"error", "unreadable"}, {"message", error.what()}};
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: book_pdf_info PAGES [OUTLINE]\n";
        return 2;
    }
    const json line = pdfBookInfo(argv[1], argc > 2 ? argv[2] : "");
    std::cout << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    return line.contains("error") ? 1 : 0;
}
