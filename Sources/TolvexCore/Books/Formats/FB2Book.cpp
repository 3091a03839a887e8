/*
 * Turns the bytes of an FB2 file, plain or zipped, into a ParsedBook. fb2XML() settles which bytes
 * are the document, readXML() sends its events to an FB2ParserDelegate, and fb2() then looks at
 * how the reading ended, moves the collected chapters and paragraphs out and fills in what the
 * document left unsaid.
 */
#include "Books/Formats/FB2Book.hpp"

#include <algorithm>

#include "Books/BookParseError.hpp"
#include "Books/BookStructure.hpp"
#include "Books/Formats/BookXMLInput.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/FB2ParserDelegate.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::int64_t fb2MemberBytes = 64LL * 1024 * 1024;
constexpr std::int64_t fb2ArchiveBytes = 512LL * 1024 * 1024;

BookParseError noBookInArchive() { return BookParseError::corrupted(std::string(FB2Messages::noBookInArchive)); }

}  // namespace

std::string fb2XML(std::string_view data) {
    // The letters "PK" choose the archive path; input shorter than four bytes is always read as
    // XML.
    if (data.size() < 4 || data[0] != 'P' || data[1] != 'K') return xmlAsUTF8(data);
    BookZip archive(data, fb2MemberBytes, fb2ArchiveBytes);
    const std::vector<std::string>& paths = archive.orderedPaths();
    if (paths.empty()) throw noBookInArchive();
    const auto named =
        std::ranges::find_if(paths, [](const std::string& path) { return text::lowercased(path).ends_with(".fb2"); });
    const std::optional<std::string> member = archive.data(named == paths.end() ? paths.front() : *named);
    if (!member) throw noBookInArchive();
    return xmlAsUTF8(*member);
}

ParsedBook fb2(std::string_view data, const std::string& fallbackTitle) {
    const std::string document = fb2XML(data);
    FB2ParserDelegate delegate;
    const XMLReadEnd end = readXML(document, delegate);
    if (end == XMLReadEnd::declaresEntities) throw BookParseError::corrupted(std::string(FB2Messages::entities));
    // Passing the budget makes the delegate stop the reading, so the count is compared here to
    // tell that stop from an ordinary end.
    if (delegate.budget().used > delegate.budget().limit)
        throw BookParseError::tooLarge(std::string(BookMessages::tooLarge));

    const std::string title = delegate.title().empty() ? fallbackTitle : delegate.title();
    std::vector<BookChapter> chapters = std::move(delegate.chapters());
    std::vector<BookParagraph> paragraphs = std::move(delegate.paragraphs());
    // Text without any title still gets one chapter. Number 0 matches the chapter index that
    // finishBlock() gave those paragraphs.
    if (chapters.empty() && !paragraphs.empty()) chapters.push_back({0, title, 0, false});
    const std::int64_t bodyStart = BookStructure::firstSubstantialChapterStart(chapters, paragraphs, 180, 2);
    std::optional<std::string> author;
    if (!delegate.author().empty()) author = delegate.author();
    ParsedBook book{title, author, delegate.lang(), std::move(chapters), std::move(paragraphs), bodyStart};
    book.isTruncated = end == XMLReadEnd::malformed && !delegate.rootEnded();
    return book;
}

}  // namespace tolvex::BookParsers
