// EPUB files made to cost: every one ends with a book or one of the readers' errors, after bounded work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBBook.hpp"
#include "Books/Formats/EPUBPackage.hpp"
#include "Books/Formats/EPUBXMLDelegates.hpp"
#include "Text/Utf16.hpp"
#include "support/BookEPUBInput.hpp"

namespace tolvex {
namespace {

using test::ZipArchive;
using test::ZipMember;

const BookParseError epubNoText = BookParseError::emptyText("В файле не найден читаемый текст.");

BookParseError parseFailure(const std::string& bytes) {
    try {
        BookParsers::parse(bytes, BookFormat::epub, "hostile.epub");
    } catch (const BookParseError& error) {
        return error;
    }
    ADD_FAILURE() << "opened";
    return BookParseError::unsupportedFormat();
}

std::string spineDocumentName(std::size_t index) { return "t/" + std::to_string(index) + ".xhtml"; }

// A package listing `count` spine documents t/<n>.xhtml.
std::string numberedPackage(std::size_t count, const std::string& metadata = "<dc:title>T</dc:title>") {
    std::string manifest;
    std::string spine;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string id = "i" + std::to_string(index);
        manifest += R"(<item id=")" + id + R"(" href=")" + spineDocumentName(index) + R"("/>)";
        spine += R"(<itemref idref=")" + id + R"("/>)";
    }
    return test::epubPackageDocument(metadata, manifest, spine);
}

// Without the total budget, the aliases of the bomb would be hours of inflating; with it the reading soon finds
// nothing and ends.
TEST(EPUBHostile, ManyNamesOfOneBombEndWithoutText) { EXPECT_EQ(parseFailure(test::epubAliasBomb()), epubNoText); }

// The container names a member that is itself an EPUB: it is read as a package document, which it is not.
TEST(EPUBHostile, AnArchiveInsideIsNeverOpened) {
    const std::string inner = test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                                                 {"content.opf", numberedPackage(1)},
                                                 {spineDocumentName(0), test::xhtmlDocument("<p>Inner text.</p>")}});
    for (const ZipMember& member :
         {test::storedMember("inner.epub", inner), test::deflatedMember("inner.epub", inner)}) {
        ZipArchive outer{
            .members = {test::storedMember("META-INF/container.xml", test::epubContainer("inner.epub")), member}};
        EXPECT_EQ(parseFailure(outer.bytes()), epubNoText);
    }
}

// Entities declared in the container or the package refuse the book; in the NCX they leave it without a table
// of contents; none is ever expanded.
TEST(EPUBHostile, EntityDeclarationsAreNeverExpanded) {
    const std::string declaration = R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e "EXPANDED">]>)";
    const std::string package = numberedPackage(1);
    const std::string body = package.substr(package.find("?>") + 2);
    const std::string chapter = test::xhtmlDocument("<h1>Heading</h1><p>Text.</p>");
    const std::string ncx = declaration + R"(<ncx><navMap><navPoint><navLabel><text>&e;</text></navLabel>)"
                                          R"(<content src="t/0.xhtml"/></navPoint></navMap></ncx>)";
    const std::string withNCX = test::epubPackageDocument(
        "<dc:title>&amp;</dc:title>", R"(<item id="i0" href="t/0.xhtml"/><item id="n" href="toc.ncx"/>)",
        R"(<itemref idref="i0"/>)");
    const ParsedBook book =
        BookParsers::parse(test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                                              {"content.opf", withNCX},
                                              {"toc.ncx", ncx},
                                              {spineDocumentName(0), chapter}}),
                           BookFormat::epub, "a.epub");
    EXPECT_EQ(book.title, "&");
    ASSERT_EQ(book.chapters.size(), 1U);
    EXPECT_EQ(book.chapters[0].title, "Heading");

    const BookParseError noPackage = BookParseError::corrupted("Не удалось открыть структуру EPUB (OPF).");
    EXPECT_EQ(parseFailure(test::epubArchive(
                  {{"META-INF/container.xml", declaration + R"(<container><rootfile full-path="&e;"/></container>)"},
                   {"EXPANDED", package},
                   {spineDocumentName(0), chapter}})),
              noPackage);
    EXPECT_EQ(parseFailure(test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                                              {"content.opf", declaration + body},
                                              {spineDocumentName(0), chapter}})),
              noPackage);
}

// The manifest and the spine keep at most 50,000 entries; what comes after is not read.
TEST(EPUBHostile, TheManifestAndTheSpineAreCapped) {
    const std::string chapter = test::xhtmlDocument("<p>Text.</p>");
    std::string manifest;
    std::string spine;
    for (std::size_t index = 0; index < 50'000; ++index) {
        manifest += R"(<item id="m)" + std::to_string(index) + R"(" href="missing.xhtml"/>)";
        spine += R"(<itemref idref="s)" + std::to_string(index) + R"("/>)";
    }
    const auto read = [&](const std::string& items, const std::string& itemrefs) {
        return parseFailure(test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                                               {"content.opf", test::epubPackageDocument("", items, itemrefs)},
                                               {"a.xhtml", chapter}}));
    };
    EXPECT_EQ(read(manifest + R"(<item id="late" href="a.xhtml"/>)", R"(<itemref idref="late"/>)"), epubNoText);
    EXPECT_EQ(read(R"(<item id="a" href="a.xhtml"/>)", spine + R"(<itemref idref="a"/>)"), epubNoText);
    // One entry fewer, and the late one is read.
    const std::string fewer = spine.substr(spine.find("/>") + 2);
    EXPECT_EQ(BookParsers::epub(
                  test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                                     {"content.opf", test::epubPackageDocument("", R"(<item id="a" href="a.xhtml"/>)",
                                                                               fewer + R"(<itemref idref="a"/>)")},
                                     {"a.xhtml", chapter}}),
                  "F")
                  .chapters.size(),
              1U);
}

// Element text in the package and entry titles in the NCX stop growing at their bounds, however long the text.
TEST(EPUBHostile, LongMetadataAndTitlesAreCut) {
    std::string longText;
    for (int line = 0; line < 100'000; ++line) longText += "ab\n";
    const std::string ncx = R"(<ncx><navMap><navPoint><navLabel><text>)" + longText +
                            R"(</text></navLabel><content src="t/0.xhtml"/></navPoint></navMap></ncx>)";
    const ParsedBook book = BookParsers::epub(
        test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                           {"content.opf", test::epubPackageDocument(
                                               "<dc:title>" + longText + "</dc:title>",
                                               R"(<item id="i0" href="t/0.xhtml"/><item id="n" href="toc.ncx"/>)",
                                               R"(<itemref idref="i0"/>)")},
                           {"toc.ncx", ncx},
                           {spineDocumentName(0), test::xhtmlDocument("<p>Text.</p>")}}),
        "F");
    const std::size_t titleUnits = text::utf16Length(book.title);
    EXPECT_GE(titleUnits, 9'990U);
    EXPECT_LE(titleUnits, 10'010U);
    ASSERT_EQ(book.chapters.size(), 1U);
    const std::size_t chapterUnits = text::utf16Length(book.chapters[0].title);
    EXPECT_GE(chapterUnits, 1'990U);
    EXPECT_LE(chapterUnits, 2'010U);
}

// One long NCX title serves every content element after it: 50,000 of them would keep 200 MB of titles, so the
// titles kept stop at their cap, and the book still opens.
TEST(EPUBHostile, OneLongContentsTitleForEveryEntryIsKeptWithinItsCap) {
    std::string title;
    for (int unit = 0; unit < 2'000; ++unit) title += "ж";  // 4,000 bytes
    std::string ncx = R"(<?xml version="1.0"?><ncx><navMap><navPoint><navLabel><text>)" + title + "</text></navLabel>";
    for (int entry = 0; entry < 50'000; ++entry)
        ncx += R"(<content src="t/0.xhtml#i)" + std::to_string(entry) + R"("/>)";
    ncx += "</navPoint></navMap></ncx>";

    BookParsers::NCXXMLDelegate delegate{""};
    ASSERT_EQ(BookParsers::readXML(ncx, delegate), BookParsers::XMLReadEnd::finished);
    std::size_t bytes = 0;
    for (const BookParsers::EPUBContentsEntry& entry : delegate.entries) bytes += entry.title.size();
    EXPECT_GE(bytes, BookParsers::NCXXMLDelegate::maxTitleBytes);
    EXPECT_LT(bytes, BookParsers::NCXXMLDelegate::maxTitleBytes + title.size() + 1);

    const ParsedBook book = BookParsers::epub(
        test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                           {"content.opf", test::epubPackageDocument(
                                               "<dc:title>T</dc:title>",
                                               R"(<item id="i0" href="t/0.xhtml"/><item id="n" href="toc.ncx"/>)",
                                               R"(<itemref idref="i0"/>)")},
                           {"toc.ncx", ncx},
                           {spineDocumentName(0), test::xhtmlDocument(R"(<p id="i7">Text.</p>)")}}),
        "F");
    ASSERT_EQ(book.chapters.size(), 1U);
    EXPECT_EQ(book.chapters[0].title, title);
}

}  // namespace
}  // namespace tolvex
