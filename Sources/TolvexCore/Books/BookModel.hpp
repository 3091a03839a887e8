#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

// One chapter: an entry of the book's table of contents.
struct BookChapter {
    std::int64_t id = 0;  // its index in the book's chapters once normalised
    std::string title;
    std::int64_t startParagraph = 0;  // index of its first paragraph
    bool isFrontMatter = false;       // it starts before the body

    // Texts compare as canonically equivalent text.
    friend bool operator==(const BookChapter& a, const BookChapter& b);
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookChapter& bookChapter);

// One paragraph: one line of text without markup.
struct BookParagraph {
    std::int64_t id = 0;            // its index in the book's paragraphs once normalised
    std::int64_t chapterIndex = 0;  // the chapter it belongs to
    std::string text;
    bool isHeading = false;
    bool isFrontMatter = false;  // it lies before the body

    friend bool operator==(const BookParagraph& a, const BookParagraph& b);
};

std::ostream& operator<<(std::ostream& out, const BookParagraph& bookParagraph);

// A book read from a file. Once finished it has at least one paragraph and one chapter, no empty paragraph, ids
// equal to positions, chapters in strictly increasing start order and a body start inside the paragraphs.
struct ParsedBook {
    std::string title;
    std::optional<std::string> author;
    std::string detectedLanguage;  // a language code, or empty when not known
    std::vector<BookChapter> chapters;
    std::vector<BookParagraph> paragraphs;
    std::int64_t bodyStartIndex = 0;  // the first paragraph after the front matter
    // The file breaks off (damaged XML): only the text before the break was read, and the host should say so.
    bool isTruncated = false;
};

// Folds one more hash into a seed, for the hashes of the books' records.
std::size_t bookHashMix(std::size_t seed, std::size_t value);

}  // namespace tolvex

template <>
struct std::hash<tolvex::BookChapter> {
    std::size_t operator()(const tolvex::BookChapter& chapter) const noexcept;
};

template <>
struct std::hash<tolvex::BookParagraph> {
    std::size_t operator()(const tolvex::BookParagraph& paragraph) const noexcept;
};
