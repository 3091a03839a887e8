#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/BookParsers.hpp"
#include "Books/DOCXBook.hpp"
#include "Books/DOCXParserDelegate.hpp"
#include "Text/Utf16.hpp"
#include "support/BookInvariants.hpp"
#include "support/BookPlainInput.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex {
namespace {

using test::deflatedMember;
using test::storedMember;
using test::ZipArchive;
using test::ZipMember;

std::string documentXML(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           body + "</w:body></w:document>";
}

// One paragraph of one run, styled when `style` is given.
std::string docxParagraph(const std::string& text, const std::string& style = "") {
    const std::string properties = style.empty() ? "" : R"(<w:pPr><w:pStyle w:val=")" + style + R"("/></w:pPr>)";
    return "<w:p>" + properties + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string coreXML(const std::string& inside) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties )"
           R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/">)" +
           inside + "</cp:coreProperties>";
}

std::string package(const std::string& document, const std::optional<std::string>& core = std::nullopt) {
    ZipArchive archive{
        .members = {storedMember("[Content_Types].xml", "<Types/>"), deflatedMember("word/document.xml", document)}};
    if (core) archive.members.push_back(deflatedMember("docProps/core.xml", *core));
    return archive.bytes();
}

// The book as lines: "# title @start" for each chapter, then "h text" or "p text" for each paragraph.
std::string shapeOf(const ParsedBook& book) {
    std::string shape;
    for (const BookChapter& chapter : book.chapters)
        shape += "# " + chapter.title + " @" + std::to_string(chapter.startParagraph) + "\n";
    for (const BookParagraph& paragraph : book.paragraphs)
        shape += (paragraph.isHeading ? "h " : "p ") + paragraph.text + "\n";
    return shape;
}

// The error as its kind and message; "none" when the package was read.
std::string docxError(const std::string& bytes) {
    try {
        BookParsers::docx(bytes, "Fallback");
    } catch (const BookParseError& error) {
        return std::string(kindName(error.kind())) + ": " + error.errorDescription();
    }
    return "none";
}

struct DOCXCase {
    std::string name;
    std::string body;
    std::string shape;
};

TEST(DOCXBook, ParagraphsHeadingsAndChapters) {
    const std::string chapter91 = "Chapter " + std::string(83, 'x');
    const std::string title101 = "T" + std::string(100, 'i');
    const std::vector<DOCXCase> cases{
        {"table-of-contents styles are dropped",
         docxParagraph("Contents", "TOCHeading") + docxParagraph("One", "TOC1") + docxParagraph("Two", "toc 2") +
             docxParagraph("Body"),
         "# Fallback @0\np Body\n"},
        {"heading styles",
         docxParagraph("A", "Heading1") + docxParagraph("B", "heading 2") + docxParagraph("C", "Title") +
             docxParagraph("D", "Subtitle") + docxParagraph("E", "MyHeadingStyle") + docxParagraph("F", "Titles"),
         "# A @0\n# B @1\n# C @2\n# D @3\n# E @4\nh A\nh B\nh C\nh D\nh E\np F\n"},
        {"chapter words without a style",
         docxParagraph("Intro text") + docxParagraph("Глава 3") + docxParagraph("x") + docxParagraph("Part II") +
             docxParagraph("Partial results") + docxParagraph(chapter91),
         "# Глава 3 @1\n# Part II @3\np Intro text\nh Глава 3\np x\nh Part II\np Partial results\np " + chapter91 +
             "\n"},
        {"a long style heading opens no chapter", docxParagraph(title101, "Title") + docxParagraph("Text"),
         "# Fallback @0\nh " + title101 + "\np Text\n"},
        {"empty paragraphs take no index",
         docxParagraph("") + "<w:p/>" + docxParagraph(" \t ") + docxParagraph("Глава 1") + "<w:p></w:p>" +
             docxParagraph("Text"),
         "# Глава 1 @0\nh Глава 1\np Text\n"},
        {"tabs and breaks are spaces, runs join",
         "<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t>World</w:t></w:r><w:r><w:tab/><w:t>a</w:t><w:br/>"
         "<w:t>b</w:t><w:cr/><w:t>c</w:t></w:r></w:p>",
         "# Fallback @0\np HelloWorld a b c\n"},
        {"a text box joins its paragraph",
         "<w:p><w:r><w:t>Outer</w:t></w:r><w:r><w:txbxContent><w:p><w:r><w:t>inner</w:t></w:r></w:p>"
         "</w:txbxContent></w:r><w:r><w:t>end</w:t></w:r></w:p>",
         "# Fallback @0\np Outer innerend\n"},
        {"the style of a nested paragraph when the outer has none",
         "<w:p><w:r><w:t>Outer</w:t></w:r><w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr></w:p></w:p>"
         "<w:p><w:pPr><w:pStyle val=\"Title\"/></w:pPr><w:r><w:t>Plain val</w:t></w:r></w:p>",
         "# Outer @0\n# Plain val @1\nh Outer\nh Plain val\n"},
        {"only text elements count",
         "<w:p><w:r><w:t>kept</w:t><w:delText>deleted</w:delText><w:instrText>PAGE</w:instrText></w:r>"
         "<w:ins><w:r><w:t xml:space=\"preserve\"> inserted</w:t></w:r></w:ins></w:p>",
         "# Fallback @0\np kept inserted\n"},
        {"a truncated document keeps what ended before the cut",
         docxParagraph("First") + docxParagraph("Second") + "<w:p><w:r><w:t>Cut off he",
         "# Fallback @0\np First\np Second\n"},
    };
    for (const DOCXCase& docxCase : cases) {
        std::string document = documentXML(docxCase.body);
        if (docxCase.name.starts_with("a truncated")) document = document.substr(0, document.rfind("</w:body>"));
        const ParsedBook book = BookParsers::docx(package(document), "Fallback");
        EXPECT_EQ(shapeOf(book), docxCase.shape) << docxCase.name;
        for (const BookParagraph& paragraph : book.paragraphs) EXPECT_FALSE(paragraph.isFrontMatter);
    }
}

TEST(DOCXBook, TitleAndAuthorFromTheCoreProperties) {
    struct CoreCase {
        std::string name;
        std::optional<std::string> core;
        std::string title;
        std::optional<std::string> author;
    };
    const std::vector<CoreCase> cases{
        {"none", std::nullopt, "Fallback", std::nullopt},
        {"title and author", coreXML("<dc:title> Война и мир </dc:title><dc:creator>Лев Толстой</dc:creator>"),
         "Война и мир", "Лев Толстой"},
        {"first creator empty", coreXML("<dc:creator> </dc:creator><dc:creator>Second</dc:creator>"), "Fallback",
         "Second"},
        {"empty title", coreXML("<dc:title></dc:title>"), "Fallback", std::nullopt},
        {"a child's end closes the capture",
         coreXML("<dc:title>Before<b>inside</b>after</dc:title><dc:title>Second</dc:title>"), "Second", std::nullopt},
        {"entities declared",
         R"(<?xml version="1.0"?><!DOCTYPE c [<!ENTITY x "Expanded">]>)" + coreXML("<dc:title>&x;</dc:title>"),
         "Fallback", std::nullopt},
        {"malformed after the title", coreXML("<dc:title>Kept</dc:title><dc:creator>Au").substr(0, 250), "Kept",
         std::nullopt},
    };
    for (const CoreCase& coreCase : cases) {
        const ParsedBook book =
            BookParsers::docx(package(documentXML(docxParagraph("Some text")), coreCase.core), "Fallback");
        EXPECT_EQ(book.title, coreCase.title) << coreCase.name;
        EXPECT_EQ(book.author, coreCase.author) << coreCase.name;
        ASSERT_EQ(book.chapters.size(), 1U) << coreCase.name;
        EXPECT_EQ(book.chapters[0].title, coreCase.title) << coreCase.name;
    }
    // The reader hands each line over as pieces of its own; the capture takes none once it holds 10,000 units.
    std::string longTitle;
    for (int line = 0; line < 3'000; ++line) longTitle += "tttttttttt\n";
    const ParsedBook book = BookParsers::docx(
        package(documentXML(docxParagraph("x")), coreXML("<dc:title>" + longTitle + "</dc:title>")), "");
    EXPECT_GE(book.title.size(), 9'999U);
    EXPECT_LE(book.title.size(), 10'011U);
}

TEST(DOCXBook, RefusedPackages) {
    const std::string noText = "corrupted: Не найден текст внутри DOCX.";
    const std::string entities = "corrupted: DOCX содержит недопустимые XML-сущности.";
    const std::string declaring = R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY big "Expanded text">]>)"
                                  R"(<w:document><w:body><w:p><w:r><w:t>&big;</w:t></w:r></w:p></w:body></w:document>)";
    EXPECT_EQ(docxError(ZipArchive{.members = {storedMember("word/other.xml", "<x/>")}}.bytes()), noText);
    EXPECT_EQ(docxError(package(declaring, coreXML("<dc:title>T</dc:title>"))), entities);
    EXPECT_EQ(docxError("not an archive, though long enough"), "corrupted: Не найдена структура ZIP.");
    // The member's name is matched ignoring case.
    const std::string upper =
        ZipArchive{.members = {storedMember("Word/Document.XML", documentXML(docxParagraph("Text")))}}.bytes();
    EXPECT_EQ(BookParsers::docx(upper, "F").paragraphs.size(), 1U);
    // A document without a paragraph is a book without one, which the entry refuses.
    EXPECT_TRUE(BookParsers::docx(package(documentXML("")), "F").paragraphs.empty());
    try {
        BookParsers::parse(package(documentXML("<w:p/>")), BookFormat::docx, "empty.docx");
        ADD_FAILURE() << "an empty document was read";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::emptyText("В файле не найден читаемый текст."));
    }
}

// The document in UTF-16LE with its byte-order mark, its declaration saying so.
std::string utf16Document(const std::string& utf8) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text::toUtf16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(DOCXBook, AUtf16DocumentIsReadAsItIs) {
    const std::string declared = R"(<?xml version="1.0" encoding="UTF-16"?>)";
    const std::string document = declared + R"(<w:document><w:body>)" + docxParagraph("Глава 1", "Heading1") +
                                 docxParagraph("Текст") + "</w:body></w:document>";
    EXPECT_EQ(shapeOf(BookParsers::docx(package(utf16Document(document)), "F")), "# Глава 1 @0\nh Глава 1\np Текст\n");
    const std::string declaring = declared + R"(<!DOCTYPE w:document [<!ENTITY e "x">]><w:document/>)";
    EXPECT_EQ(docxError(package(utf16Document(declaring))), "corrupted: DOCX содержит недопустимые XML-сущности.");
}

TEST(DOCXBook, TheBudgetCountsKeptUtf16Units) {
    const std::string tooLarge = "tooLarge: " + std::string(BookMessages::tooLarge);
    // Two paragraphs: 8,000,000 units, then 7,999,998 with a letter outside the BMP (two units).
    const std::string first(8'000'000, 'a');
    const std::string second = std::string(7'999'998 - 2, 'b') + "\U0001F600";
    const std::string exact =
        documentXML(docxParagraph(first) + docxParagraph("  " + second + "  ") + docxParagraph(" "));
    const ParsedBook book = BookParsers::docx(package(exact), "F");
    EXPECT_EQ(book.paragraphs.size(), 2U);
    const std::string over =
        documentXML(docxParagraph(first) + docxParagraph(second + "c") + docxParagraph("never read"));
    EXPECT_EQ(docxError(package(over)), tooLarge);
}

TEST(DOCXBook, AnOversizedParagraphIsNeverHeldWhole) {
    // 20,000,000 units in one paragraph: refused when it ends, without holding more than the budget.
    const std::string huge(20'000'000, 'w');
    EXPECT_EQ(docxError(package(documentXML(docxParagraph("Before") + docxParagraph(huge) + docxParagraph("After")))),
              "tooLarge: " + std::string(BookMessages::tooLarge));
    // Cut off inside that paragraph, the document gives the paragraphs before it.
    const std::string cut = documentXML(docxParagraph("Before") + "<w:p><w:r><w:t>" + huge);
    const ParsedBook book = BookParsers::docx(package(cut), "F");
    EXPECT_EQ(shapeOf(book), "# F @0\np Before\n");

    BookParsers::DOCXParserDelegate receiver;
    const BookParsers::XMLAttributes none(std::array<const char*, 1>{nullptr}.data());
    receiver.elementStarted("w:p", none);
    receiver.elementStarted("w:t", none);
    const std::string piece(1'000'000, 'u');
    for (int pieces = 0; pieces < 20; ++pieces) receiver.charactersFound(piece);
    EXPECT_LE(receiver.heldUnits(), 16'000'000);
    // White space past the budget is withheld: it may yet be trailing, and trailing space is not kept.
    BookParsers::DOCXParserDelegate spaces;
    spaces.elementStarted("w:p", none);
    spaces.elementStarted("w:t", none);
    spaces.charactersFound(std::string(15'999'999, 'x'));
    spaces.charactersFound(std::string(5'000'000, ' '));
    EXPECT_EQ(spaces.heldUnits(), 16'000'000);
    spaces.elementEnded("w:t");
    EXPECT_EQ(spaces.elementEnded("w:p"), BookParsers::XMLNext::goOn);
    EXPECT_FALSE(spaces.overBudget());
    ASSERT_EQ(spaces.blocks().size(), 1U);
    EXPECT_EQ(spaces.blocks()[0].text.size(), 15'999'999U);
}

TEST(DOCXBook, DeepNestingAndManyAttributesEndInTime) {
    std::string nested;
    for (int level = 0; level < 100'000; ++level) nested += "<w:p>";
    nested += "<w:r><w:t>deep</w:t></w:r>";
    for (int level = 0; level < 100'000; ++level) nested += "</w:p>";
    EXPECT_EQ(shapeOf(BookParsers::docx(package(documentXML(nested)), "F")), "# F @0\np deep\n");

    std::string attributes = "<w:p><w:pPr><w:pStyle";
    for (int index = 0; index < 1'000'000; ++index) attributes += " a" + std::to_string(index) + "=\"\"";
    attributes += R"( w:val="Heading1"/></w:pPr><w:r><w:t>Styled</w:t></w:r></w:p>)";
    EXPECT_EQ(shapeOf(BookParsers::docx(package(documentXML(attributes)), "F")), "# Styled @0\nh Styled\n");
}

TEST(DOCXBook, ThroughTheEntry) {
    const test::SilentLanguageRecognizer recognizer;
    const std::string body = docxParagraph("Об авторе", "Heading1") + docxParagraph("ISBN 978-5-00000-000-0") +
                             docxParagraph("Глава 1") + docxParagraph(std::string(400, 'a') + ".");
    const ParsedBook book = BookParsers::parse(package(documentXML(body), coreXML("<dc:creator> </dc:creator>")),
                                               BookFormat::docx, "/books/My_Notes.docx", recognizer);
    EXPECT_EQ(test::brokenBookInvariant(book), "");
    EXPECT_EQ(book.title, "My Notes");
    EXPECT_FALSE(book.author.has_value());
    EXPECT_EQ(shapeOf(book), "# Об авторе @0\n# Глава 1 @2\nh Об авторе\np ISBN 978-5-00000-000-0\nh Глава 1\np " +
                                 std::string(400, 'a') + ".\n");
    EXPECT_EQ(book.bodyStartIndex, 2);
}

}  // namespace
}  // namespace tolvex
