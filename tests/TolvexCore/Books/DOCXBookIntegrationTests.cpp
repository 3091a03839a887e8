// Word documents written by python3-docx, read back as books: the package's own template, and a document made
// here with core properties, styled headings and Russian prose, as the library wrote it and re-zipped by
// Info-ZIP to a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "support/BookInvariants.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::ChildProcess;
using test::TempDir;

// Debian's Python, which sees python3-docx (the one first on PATH may not).
constexpr const char* systemPython = "/usr/bin/python3";
// Belongs to the installed package, so its contents are not under this test's control; only the
// absence of readable text is relied on.
constexpr const char* docxTemplate = "/usr/lib/python3/dist-packages/docx/templates/default.docx";

// Goes to the script as an argument and into the expected text below, so both sides use the same
// words. It stands in the document three times.
const std::string riverProse =
    "Он долго шёл вдоль реки и думал о том, что ждёт его впереди. Вода была тёмной и тихой, а над лесом "
    "поднимался туман. Иногда он останавливался, слушал птиц и снова шёл дальше, не торопясь и не оглядываясь.";

// Writes argv[1] with python3-docx, then unpacks it and zips it again to a pipe into argv[2].
constexpr const char* writeDocument = R"(
import io, os, subprocess, sys, tempfile, zipfile
import docx

prose = sys.argv[3]
document = docx.Document()
document.core_properties.title = "Тихая река"
document.core_properties.author = "Анна Петрова"
document.add_paragraph("Оглавление", style="TOC Heading")
document.add_paragraph("Тихая река", style="Title")
document.add_paragraph("Повесть", style="Subtitle")
document.add_paragraph("Первая глава", style="Heading 1")
document.add_paragraph(prose)
run = document.add_paragraph().add_run("Первая часть")
run.add_tab()
run.add_text("вторая")
run.add_break()
run.add_text("третья")
document.add_paragraph("Раздел первой главы", style="Heading 2")
document.add_paragraph(prose)
document.add_paragraph("Глава 2")
document.add_paragraph(prose)
document.save(sys.argv[1])

with tempfile.TemporaryDirectory() as folder:
    zipfile.ZipFile(sys.argv[1]).extractall(folder)
    zipped = subprocess.run(["zip", "-q", "-r", "-", "."], cwd=folder, stdout=subprocess.PIPE, check=True)
    with open(sys.argv[2], "wb") as out:
        out.write(zipped.stdout)
)";

// Puts the metadata on the first line, with "-" for a missing author, then the chapters with their
// start indices, then the paragraphs marked as heading or prose. A mismatch then shows the whole
// book in one comparison.
std::string writtenShape(const ParsedBook& book) {
    std::string shape = book.title + " / " + book.author.value_or("-") + " / " + book.detectedLanguage + "\n";
    for (const BookChapter& chapter : book.chapters)
        shape += "# " + chapter.title + " @" + std::to_string(chapter.startParagraph) + "\n";
    for (const BookParagraph& paragraph : book.paragraphs)
        shape += (paragraph.isHeading ? "h " : "p ") + paragraph.text + "\n";
    return shape;
}

TEST(DOCXBookIntegration, TheLibrarysTemplateHasNoText) {
    const std::string bytes = test::readFile(docxTemplate);
    ASSERT_FALSE(bytes.empty()) << docxTemplate << " is missing: scripts/setup installs python3-docx";
    // A book without text must end in an exception: returning normally fails the test, even if the
    // result is empty.
    try {
        BookParsers::parse(bytes, BookFormat::docx, "default.docx");
        ADD_FAILURE() << "the template was read as a book";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::emptyText("В файле не найден читаемый текст."));
    }
}

TEST(DOCXBookIntegration, ADocumentWrittenByPythonDocx) {
    TempDir dir;
    const auto written = dir / "written.docx";
    const auto rezipped = dir / "rezipped.docx";
    // With -c Python sets argv[0] to "-c", so the three arguments after the script are argv[1] to
    // argv[3].
    ChildProcess python(systemPython, {"-c", writeDocument, written.string(), rezipped.string(), riverProse},
                        {.environment = {}, .output = dir / "python.log"});
    // Both files are complete only after the script has ended, so the wait comes before any read.
    // On failure the log tells what Python printed.
    ASSERT_EQ(python.wait(), 0) << test::readFile(dir / "python.log");

    // The contents heading is dropped and takes no index, so the title is paragraph 0. The tab and
    // the break become single spaces, which makes one paragraph (index 4) of three pieces. "Глава
    // 2" has no heading style and opens its chapter at index 7 by its wording alone.
    const std::string expected =
        "Тихая река / Анна Петрова / ru\n"
        "# Тихая река @0\n# Повесть @1\n# Первая глава @2\n# Раздел первой главы @5\n"
        "# Глава 2 @7\n"
        "h Тихая река\nh Повесть\nh Первая глава\np " +
        riverProse + "\np Первая часть вторая третья\nh Раздел первой главы\np " + riverProse + "\nh Глава 2\np " +
        riverProse + "\n";
    // The second file holds the same parts but was zipped to a pipe, where zip cannot go back to
    // fill in sizes in the local headers. Both must give the same book.
    for (const auto& file : {written, rezipped}) {
        const std::string bytes = test::readFile(file);
        ASSERT_FALSE(bytes.empty()) << file;
        const ParsedBook book = BookParsers::parse(bytes, BookFormat::docx, file.string());
        EXPECT_EQ(writtenShape(book), expected) << file;
        // An empty string means that no invariant was found broken.
        EXPECT_EQ(test::brokenBookInvariant(book), "") << file;
    }
}

}  // namespace
}  // namespace tolvex
