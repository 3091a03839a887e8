#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/Formats/DOCXParserDelegate.hpp"
#include "Books/Formats/DOCXStyles.hpp"

namespace tolvex::BookParsers {

// The paragraphs of a note by the note's id, in order.
using DOCXNotes = std::map<std::string, std::vector<std::string>, std::less<>>;

// Makes the paragraphs and chapters of one word-processing document from its blocks. A paragraph is a heading by
// its outline level (its own, else its style's), else by its style's identifier or name ("heading …", "Title",
// "Subtitle"), else by a chapter word; one of at most 100 characters opens a chapter, and table-of-contents
// paragraphs are left out. Footnotes follow the chapter that first refers to them, endnotes the whole text.
class DOCXCollector {
public:
    DOCXCollector(const DOCXStyles& styles, DOCXNotes footnotes, DOCXNotes endnotes);

    void add(const DOCXParserDelegate::Block& block);
    // The book, titled `title`; a book without chapters gets one of that title.
    ParsedBook book(std::string title, std::optional<std::string> author) &&;

private:
    bool isHeading(const DOCXParserDelegate::Block& block, const std::string& style, const std::string& text) const;
    void addParagraph(std::string text, bool heading);
    // The footnotes referred to since the last chapter opened, as paragraphs.
    void placeFootnotes();

    const DOCXStyles& styles_;
    DOCXNotes footnotes_;
    DOCXNotes endnotes_;
    std::vector<std::string> footnotesDue_;
    std::vector<std::string> endnotesDue_;
    std::set<std::string, std::less<>> referred_;  // "f" or "e" and the id of each note already due
    std::vector<BookChapter> chapters_;
    std::vector<BookParagraph> paragraphs_;
};

}  // namespace tolvex::BookParsers
