// The checked-in inputs of the EPUB fuzz target, replayed through its entry function by this build's compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Books/Formats/BookParsers.hpp"
#include "support/BookEPUBInput.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// Each file is handed over as raw bytes, and an empty string back means no problem; any other
// result is the text the failure prints.
TEST(EPUBFuzzCorpus, EveryInputGivesAFinishedBookOrAReadersError) {
    const std::filesystem::path corpus = test::sourceDir() / "fuzz" / "corpus" / "book_epub";
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++inputs;
        // EXPECT rather than ASSERT lets the loop go on after a bad input, and the streamed path
        // tells which file it was.
        EXPECT_EQ(test::bookEPUBInputProblem(test::readFile(entry.path())), "") << entry.path();
    }
    // An empty directory would run no checks and pass, so a minimum count is required.
    EXPECT_GE(inputs, 10U);
}

// The assembling mode puts its pieces where the package expects them.
TEST(EPUBFuzzCorpus, PiecesBecomeThePackageTheContentsAndTheChapters) {
    const std::string opf = test::epubPackageDocument("<dc:title>Pieces</dc:title>",
                                                      R"(<item id="n" href="toc.ncx"/><item id="c" href="c0.xhtml"/>)",
                                                      R"(<itemref idref="c"/>)");
    const std::string ncx = R"(<ncx><navPoint><text>From the NCX</text><content src="c0.xhtml"/></navPoint></ncx>)";
    // The byte 0xFF never occurs in UTF-8, so it can part the pieces without cutting text; three
    // in a row leave two empty pieces between the NCX and the chapter.
    const std::string input = opf + "\xFF" + ncx + "\xFF\xFF\xFF" + test::xhtmlDocument("<p>Chapter text.</p>");
    const ParsedBook book =
        BookParsers::parse(test::epubFromPieces(input), BookFormat::epub, "a.epub", test::SilentLanguageRecognizer());
    EXPECT_EQ(book.title, "Pieces");
    ASSERT_EQ(book.chapters.size(), 1U);
    // The chapter document has no heading, so this title shows that the second piece was read as
    // toc.ncx.
    EXPECT_EQ(book.chapters[0].title, "From the NCX");
    EXPECT_EQ(book.paragraphs.at(0).text, "Chapter text.");
    EXPECT_EQ(test::bookEPUBInputProblem("\x01" + input), "");
}

}  // namespace
}  // namespace tolvex
