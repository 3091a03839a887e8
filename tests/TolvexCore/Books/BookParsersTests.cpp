/*
 * Drives the book parsers through their common entry, from raw bytes and a file name to a finished
 * book or a BookParseError. BookParsers::parse receives the format from the caller, and for text
 * it works out the encoding, splits paragraphs and chapters, and settles title and language;
 * finish is also tested by itself on hand-made books. A fake language recognizer keeps results
 * independent of a real one. Where a whole book comes back, brokenBookInvariant is often asked as
 * well, and an empty answer means nothing is broken.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "support/BookInvariants.hpp"
#include "support/FakeLanguageRecognizer.hpp"

namespace tolvex {
namespace {

using test::FakeLanguageRecognizer;

// Returns the error so that callers can compare kind and message. If nothing is thrown, the test
// is marked as failed and a placeholder goes back, so the caller's comparison still has a value.
// Other exception types pass through to the test framework.
BookParseError parseError(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const BookParseError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return BookParseError::corrupted("none");
}

// Writes the low byte of each unit first and adds no byte order mark; a caller that wants one puts
// it in front.
std::string utf16le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(BookParsers, FallbackTitles) {
    // Underscores become spaces and the ends are trimmed, so "_ _.txt" leaves an empty title. A
    // trailing slash is ignored, which makes "dir/Name/" give "Name".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/books/Big_Sea.epub", "Big Sea"},
        {"Sea.fb2.zip", "Sea"},
        {"my.book.fb2.zip", "my"},
        {"_ _.txt", ""},
        {"Sea.FB2.ZIP", "Sea"},
        {"dir/Name/", "Name"},
        {"no extension", "no extension"},
        {"  Война_и_мир.txt", "Война и мир"},
        {"", ""},
    };
    for (const auto& [name, title] : cases) EXPECT_EQ(BookParsers::fallbackTitle(name), title) << name;
}

// The format alone decides: empty bytes, a PDF header and RTF text give the same error for both
// formats.
TEST(BookParsers, RefusesPdfAndRtfWhateverTheBytes) {
    for (const BookFormat format : {BookFormat::pdf, BookFormat::rtf})
        for (const std::string bytes : {"", "%PDF-1.4 text", "{\\rtf1 Hello}"})
            EXPECT_EQ(parseError([&] { BookParsers::parse(bytes, format, "f"); }), BookParseError::unsupportedFormat());
}

TEST(BookParsers, RefusesEmptyAndOversizedText) {
    EXPECT_EQ(parseError([] { BookParsers::parse("\n\n  \r\n\n", BookFormat::txt, "blank.txt"); }),
              BookParseError::emptyText("В файле не найден читаемый текст."));
    EXPECT_EQ(parseError([] { BookParsers::parse("", BookFormat::md, "empty.md"); }).kind(),
              BookParseError::Kind::emptyText);
    // One character over the limit of 16,000,000 must be refused; the book further down has
    // exactly that many and must pass.
    const std::string tooMany(16'000'001, 'a');
    EXPECT_EQ(parseError([&] { BookParsers::parse(tooMany, BookFormat::txt, "big.txt"); }),
              BookParseError::tooLarge("Книга слишком большая для Tolvex (больше 16 млн знаков текста)."));
    const FakeLanguageRecognizer recognizer;
    const ParsedBook full = BookParsers::parse(std::string(16'000'000, 'a'), BookFormat::txt, "big.txt", recognizer);
    EXPECT_EQ(test::brokenBookInvariant(full), "");
    EXPECT_EQ(full.paragraphs.size(), 6667U);  // 6,666 pieces of 2,400 letters and one of 1,600
}

TEST(BookParsers, FinishChecksTheTotalAndSettlesTitleAuthorAndLanguage) {
    const FakeLanguageRecognizer recognizer;
    // Three spaces count as text here, so finish accepts this book. The empty title and author let
    // the test see the fallbacks: the file name gives an empty title too, so the "untitled" label
    // is used, and the author becomes absent.
    ParsedBook book{"", "", "de", {}, {{0, 0, "   ", false, false}}, 0};
    const ParsedBook spaces = BookParsers::finish(book, "_ _.txt", recognizer);
    EXPECT_EQ(spaces.title, "Без названия");
    EXPECT_EQ(spaces.author, std::nullopt);
    EXPECT_EQ(spaces.detectedLanguage, "de");  // declared, with a short sample
    EXPECT_EQ(BookParsers::finish(book, "/x/Fall_back.md", recognizer).title, "Fall back");
    book.title = "  Own  ";
    book.author = "Author";
    const ParsedBook own = BookParsers::finish(book, "x.md", recognizer);
    // A title that is already there wins over the file name and keeps its surrounding spaces.
    EXPECT_EQ(own.title, "  Own  ");
    EXPECT_EQ(own.author, "Author");

    // The total counts every paragraph in UTF-16 units, emoji as two.
    const std::string half(8'000'000, 'a');
    ParsedBook big{"T", std::nullopt, "", {}, {{0, 0, half, false, false}, {1, 0, half, false, false}}, 0};
    EXPECT_NO_THROW(BookParsers::finish(big, "t", recognizer));
    // This paragraph now has 7,999,999 letters plus 2 units for the emoji, bringing the total to
    // 16,000,001. Counting code points would give exactly 16,000,000 and let it through.
    big.paragraphs[1].text = half.substr(1) + "😀";
    EXPECT_EQ(parseError([&] { BookParsers::finish(big, "t", recognizer); }).kind(), BookParseError::Kind::tooLarge);
    big.paragraphs = {{0, 0, "", false, false}};
    EXPECT_EQ(parseError([&] { BookParsers::finish(big, "t", recognizer); }).kind(), BookParseError::Kind::emptyText);
}

TEST(BookParsers, TheSameBookInAnyEncoding) {
    // Two chapters of Cyrillic, CJK and emoji text.
    const std::u16string text =
        u"Глава 1\n\nЖили-были дед да баба. 🙂 漢字かな交じり文。\n\nГлава "
        u"2\n\nРяба.";
    const std::string plain =
        "Глава 1\n\nЖили-были дед да баба. 🙂 漢字かな交じり文。\n\nГлава "
        "2\n\nРяба.";
    const FakeLanguageRecognizer recognizer;
    std::string windowsLines = plain;
    // After the insertion the line feed sits at at + 1, so the search goes on from at + 2.
    // Starting one earlier would find the same line feed again and loop without end.
    for (std::size_t at = windowsLines.find('\n'); at != std::string::npos; at = windowsLines.find('\n', at + 2))
        windowsLines.insert(at, "\r");
    const ParsedBook utf8 = BookParsers::parse(windowsLines, BookFormat::txt, "tale.txt", recognizer);
    EXPECT_EQ(test::brokenBookInvariant(utf8), "");
    ASSERT_EQ(utf8.chapters.size(), 2U);
    EXPECT_EQ(utf8.paragraphs[1].text, "Жили-были дед да баба. 🙂 漢字かな交じり文。");
    EXPECT_EQ(utf8.title, "tale");
    std::string bigEndian;
    for (const char16_t unit : text) bigEndian += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    // The marks announce UTF-16 little-endian, UTF-16 big-endian and UTF-8. These texts have bare
    // line feeds and are compared with the book read from CR LF lines, so neither encoding nor
    // line ending may change paragraphs or chapters.
    for (const std::string& bytes : {"\xFF\xFE" + utf16le(text), "\xFE\xFF" + bigEndian, "\xEF\xBB\xBF" + plain}) {
        const ParsedBook decoded = BookParsers::parse(bytes, BookFormat::txt, "tale.txt", recognizer);
        EXPECT_EQ(decoded.paragraphs, utf8.paragraphs);
        EXPECT_EQ(decoded.chapters, utf8.chapters);
    }
    // Latin text in UTF-16 without a mark is told by its zero bytes.
    const std::u16string english = u"Chapter 1\n\nOnce upon a time there was a small house by the river. 🙂";
    const ParsedBook unmarked = BookParsers::parse(utf16le(english), BookFormat::txt, "e.txt", recognizer);
    EXPECT_EQ(unmarked.paragraphs[1].text, "Once upon a time there was a small house by the river. 🙂");
    // Windows-1251 Cyrillic, and KOI8-R, told apart by their letters.
    const ParsedBook cp1251 = BookParsers::parse("\xC3\xEB\xE0\xE2\xE0 1\n\n\xCA\xEE\xF8\xEA\xE0 \xE8 \xEF\xE5\xF1.",
                                                 BookFormat::txt, "c.txt", recognizer);
    EXPECT_EQ(cp1251.paragraphs[1].text, "Кошка и пес.");
    EXPECT_TRUE(cp1251.paragraphs[0].isHeading);
    // The sentence is the same as above in other bytes. Windows-1251 and KOI8-R place capital and
    // small Cyrillic letters in opposite halves of the upper range, so the wrong table would still
    // give letters, but other ones with their case swapped.
    const ParsedBook koi8 =
        BookParsers::parse("\xEB\xCF\xDB\xCB\xC1 \xC9 \xD0\xC5\xD3.", BookFormat::txt, "k.txt", recognizer);
    EXPECT_EQ(koi8.paragraphs[0].text, "Кошка и пес.");
}

TEST(BookParsers, MarkdownThroughTheEntry) {
    const FakeLanguageRecognizer recognizer;
    const ParsedBook book = BookParsers::parse("# Guide\n\nIntro **text**.\n\n## Setup\n\nRun [it](x).", BookFormat::md,
                                               "/docs/guide.md", recognizer);
    EXPECT_EQ(test::brokenBookInvariant(book), "");
    ASSERT_EQ(book.chapters.size(), 2U);
    // Headings are paragraphs too, so "Guide", "Intro text." and "Setup" take 0 to 2 and this one
    // is 3. The link keeps its label and loses its target.
    EXPECT_EQ(book.paragraphs[3].text, "Run it.");
    // The same bytes as plain text keep their marks.
    EXPECT_EQ(BookParsers::parse("Run [it](x).", BookFormat::txt, "a.txt", recognizer).paragraphs[0].text,
              "Run [it](x).");
}

TEST(BookParsers, DetectsTheLanguageOfTheBody) {
    const std::string body(150, 'x');
    // The fake knows a language just for this exact text, so "fr" proves that the sample was the
    // body without the "Contents" line. With "more" appended, the sample no longer matches and the
    // language stays empty.
    const FakeLanguageRecognizer recognizer({{body, {{"fr", 0.9}}}});
    EXPECT_EQ(BookParsers::parse("Contents\n\n" + body, BookFormat::txt, "b.txt", recognizer).detectedLanguage, "fr");
    EXPECT_EQ(BookParsers::parse(body + "\n\nmore", BookFormat::txt, "b.txt", recognizer).detectedLanguage, "");
}

}  // namespace
}  // namespace tolvex
