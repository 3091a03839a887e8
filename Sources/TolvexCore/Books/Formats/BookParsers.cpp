/*
 * Takes a book file's bytes and format to a finished book, or throws a BookParseError. parse picks
 * the reader for the format, and whatever it returns goes through finish, which checks for text
 * and size, normalizes the structure, fills in a title and detects the language. The file name
 * serves as the title when the book has none.
 */
#include "Books/Formats/BookParsers.hpp"

#include <algorithm>

#include "Books/BookLabels.hpp"
#include "Books/BookLanguage.hpp"
#include "Books/BookParseError.hpp"
#include "Books/BookStructure.hpp"
#include "Books/BookTextCap.hpp"
#include "Books/BookTextDecoding.hpp"
#include "Books/Formats/DOCXBook.hpp"
#include "Books/Formats/EPUBBook.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "Books/Formats/PlainTextBook.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

namespace {

// The last component of a path, trailing "/" ignored.
std::string_view lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    // A path of just "/" is returned whole, as cutting after its slash would leave nothing.
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

bool endsWithZippedFb2(std::string_view name) {
    static constexpr std::string_view suffix = ".fb2.zip";
    if (name.size() < suffix.size()) return false;
    // Only ASCII letters of the name are folded, as the suffix is already in lower case; the
    // result does not depend on the locale.
    return std::ranges::equal(name.substr(name.size() - suffix.size()), suffix, [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

}  // namespace

std::string fallbackTitle(std::string_view fileName) {
    std::string_view name = lastPathComponent(fileName);
    // 8 is the length of ".fb2.zip", so "My_Book.FB2.zip" becomes "My_Book" here and "My Book"
    // below. A name such as ".epub" ends up empty, which finish handles.
    if (endsWithZippedFb2(name)) name.remove_suffix(8);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    std::string title(name);
    std::ranges::replace(title, '_', ' ');
    return text::trimmed(title);
}

ParsedBook parse(std::string_view data, BookFormat format, std::string_view fileName,
                 const LanguageRecognizer& recognizer) {
    const std::string title = fallbackTitle(fileName);
    switch (format) {
        case BookFormat::txt:
        case BookFormat::md: {
            // Found once and used for both the size check and the decoding, so the two cannot
            // disagree about the encoding.
            const TextEncoding encoding = textEncoding(data);
            // Markdown loses its marks and link targets, so only a plain text's characters tell its size first.
            if (format == BookFormat::txt && keptTextSurelyExceeds(data, encoding, BookStructure::maxCharacters))
                throw BookParseError::tooLarge(std::string(BookMessages::tooLarge));
            return finish(plainText(decodeText(data, encoding), format == BookFormat::md, title), fileName, recognizer);
        }
        case BookFormat::docx:
            return finish(docx(data, title), fileName, recognizer);
        case BookFormat::epub:
            return finish(epub(data, title), fileName, recognizer);
        case BookFormat::fb2:
            return finish(fb2(data, title), fileName, recognizer);
        case BookFormat::pdf:
            throw BookParseError::unsupportedFormat(std::string(BookMessages::pdfAsFile));
        case BookFormat::rtf:
            break;
    }
    throw BookParseError::unsupportedFormat(std::string(BookMessages::rtfAsFile));
}

ParsedBook finish(const ParsedBook& book, std::string_view fileName, const LanguageRecognizer& recognizer) {
    const std::string title = fallbackTitle(fileName);
    // Also true when there are no paragraphs at all, so a reader may return an empty book and
    // leave the error to this check.
    if (std::ranges::all_of(book.paragraphs, [](const BookParagraph& paragraph) { return paragraph.text.empty(); }))
        throw BookParseError::emptyText(std::string(BookMessages::noReadableText));
    std::int64_t units = 0;
    for (const BookParagraph& paragraph : book.paragraphs)
        units += static_cast<std::int64_t>(text::utf16Length(paragraph.text));
    // Checked before normalizing, so no work is spent on a book that is too long; one of exactly
    // maxCharacters units passes.
    if (units > BookStructure::maxCharacters) throw BookParseError::tooLarge(std::string(BookMessages::tooLarge));

    ParsedBook finished = BookStructure::normalized(book);
    if (finished.title.empty()) finished.title = title.empty() ? BookLabels::current().untitled : title;
    if (finished.author && finished.author->empty()) finished.author.reset();
    // The sample pairs the normalized paragraphs with the normalized body start, since the indexes
    // of `book` may no longer fit them. The language the book declares is passed along as a
    // further input.
    finished.detectedLanguage = BookLanguage::detect(BookLanguage::sample(finished.paragraphs, finished.bodyStartIndex),
                                                     book.detectedLanguage, recognizer);
    return finished;
}

}  // namespace tolvex::BookParsers
