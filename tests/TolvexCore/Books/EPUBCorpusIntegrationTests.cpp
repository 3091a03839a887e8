// Real EPUB books read end to end: the live system manual (EPUB 2) in its ten languages and the Ubuntu packaging
// guide (EPUB 3, its package at the archive's root) in Russian and Ukrainian.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "Books/BookLanguage.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBBook.hpp"
#include "Text/Regex.hpp"
#include "support/BookInvariants.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

std::string liveManualEpub(const std::string& language) {
    return test::readFile(
        test::corpusFile("live-manual-epub", "usr/share/doc/live-manual/epub/live-manual." + language + ".epub"));
}

// The English manual's spine lists 190 itemrefs, 143 of them pointing into a document with a fragment, and
// names 47 documents; each is read once. Its chapters are the 190 entries of toc.ncx, those pointing inside a
// document starting at the element they name, and the body starts where the guide's first text reference
// (section_a1.xhtml) does.
TEST(EPUBCorpus, TheEnglishLiveManualReadsEachDocumentOnce) {
    const std::string bytes = liveManualEpub("en");
    BookZip zip(bytes);
    const std::string opf = zip.data("OEBPS/content.opf").value();
    const text::Regex itemref(R"re(<itemref idref="([^"#]*)(#[^"]*)?")re");
    std::set<std::string> documents;
    std::size_t fragments = 0;
    const std::vector<text::RegexMatch> itemrefs = itemref.allMatches(opf);
    for (const text::RegexMatch& match : itemrefs) {
        documents.insert(match.text(1));
        if (match.groups[2]) ++fragments;
    }
    ASSERT_EQ(itemrefs.size(), 190U);
    ASSERT_EQ(fragments, 143U);
    ASSERT_EQ(documents.size(), 47U);

    const std::string ncx = zip.data("OEBPS/toc.ncx").value();
    ASSERT_EQ(text::Regex("<navPoint").allMatches(ncx).size(), 190U);

    const ParsedBook raw = BookParsers::epub(bytes, "F");
    ASSERT_EQ(raw.chapters.size(), 190U);
    EXPECT_EQ(raw.chapters[0].title, "Table of Contents");
    EXPECT_EQ(raw.chapters[1].title, "Live Systems Manual");
    EXPECT_EQ(raw.chapters[4].title, "1. About this manual");
    EXPECT_EQ(raw.chapters[5].title, "1.1 For the impatient");
    EXPECT_EQ(raw.paragraphs[static_cast<std::size_t>(raw.chapters[5].startParagraph)].text, "1.1 For the impatient");
    EXPECT_EQ(raw.chapters[189].title, "SiSU Metadata, document information");
    EXPECT_EQ(raw.bodyStartIndex, raw.chapters[1].startParagraph);
    EXPECT_GT(raw.bodyStartIndex, 0);

    const ParsedBook book = BookParsers::parse(bytes, BookFormat::epub, "live-manual.en.epub");
    EXPECT_EQ(test::brokenBookInvariant(book), "");
    EXPECT_EQ(book.title, "Live Systems Manual");
    EXPECT_EQ(book.author, "Live Systems Project <debian-live@lists.debian.org>");
    EXPECT_EQ(book.detectedLanguage, "en");
    const auto body = std::ranges::find(book.chapters, book.bodyStartIndex, &BookChapter::startParagraph);
    ASSERT_NE(body, book.chapters.end());
    EXPECT_EQ(body->title, "Live Systems Manual");
}

// Each manual declares its language; the finished book takes it where the text bears it out (Catalan is not
// one of the supported languages). Several translations
// are mostly English text still, so only the ones that are not are checked after detection.
TEST(EPUBCorpus, EveryLiveManualOpensWithItsDeclaredLanguage) {
    struct Manual {
        std::string file;
        std::string declared;                 // as a code
        std::optional<std::string> detected;  // of the finished book, where the text is in that language
    };
    const std::vector<Manual> manuals{
        {"ca", "ca", ""},           {"de", "de", std::nullopt}, {"en", "en", "en"},
        {"es", "es", std::nullopt}, {"fr", "fr", std::nullopt}, {"it", "it", std::nullopt},
        {"ja", "ja", "ja"},         {"pl", "pl", std::nullopt}, {"pt_BR", "pt", std::nullopt},
        {"ro", "ro", std::nullopt}};
    for (const Manual& manual : manuals) {
        SCOPED_TRACE(manual.file);
        const std::string bytes = liveManualEpub(manual.file);
        EXPECT_EQ(BookLanguage::normalizeCode(BookParsers::epub(bytes, "F").detectedLanguage), manual.declared);
        const ParsedBook book = BookParsers::parse(bytes, BookFormat::epub, "live-manual.epub");
        EXPECT_EQ(test::brokenBookInvariant(book), "");
        if (manual.detected) {
            EXPECT_EQ(book.detectedLanguage, *manual.detected);
        }
        EXPECT_GE(book.chapters.size(), 40U);
        EXPECT_GT(book.bodyStartIndex, 0);
        EXPECT_NE(book.title, "live-manual");
    }
}

// The guide's navigation document has 115 entries; all but the first name paths beside the navigation document
// where the chapters are one folder down, and are taken to the one document of their file name, so that every
// entry makes a chapter. The language is the declared one, and the text alone says the same.
TEST(EPUBCorpus, ThePackagingGuidesOpenInRussianAndUkrainian) {
    const std::vector<std::pair<std::string, std::string>> guides{{"ru", "Руководство разработчика Ubuntu"},
                                                                  {"uk", "Посібник розробника Ubuntu"}};
    for (const auto& [language, firstTitle] : guides) {
        SCOPED_TRACE(language);
        const std::string package = "ubuntu-packaging-guide-epub-" + language;
        const std::string bytes =
            test::readFile(test::corpusFile(package, "usr/share/doc/" + package + "/ubuntu-packaging-guide.epub"));
        const ParsedBook raw = BookParsers::epub(bytes, "F");
        ASSERT_EQ(raw.chapters.size(), 115U);
        EXPECT_EQ(raw.chapters[0].title, firstTitle);
        // The fourth entry points inside the third document, at the numbered heading it names.
        const BookParagraph& heading = raw.paragraphs[static_cast<std::size_t>(raw.chapters[3].startParagraph)];
        EXPECT_TRUE(heading.isHeading);
        EXPECT_EQ(heading.text, "2.1. " + raw.chapters[3].title);
        EXPECT_GT(raw.chapters[3].startParagraph, raw.chapters[2].startParagraph + 1);
        EXPECT_EQ(raw.detectedLanguage, language);

        const ParsedBook book = BookParsers::parse(bytes, BookFormat::epub, "ubuntu-packaging-guide.epub");
        EXPECT_EQ(test::brokenBookInvariant(book), "");
        EXPECT_EQ(book.title, "Ubuntu Packaging Guide");
        EXPECT_EQ(book.author, "Ubuntu Developers");
        EXPECT_EQ(book.detectedLanguage, language);
        EXPECT_EQ(BookLanguage::detect(book.paragraphs, book.bodyStartIndex, ""), language);
    }
}

}  // namespace
}  // namespace tolvex
