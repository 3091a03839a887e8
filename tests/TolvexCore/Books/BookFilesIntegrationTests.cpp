// Real books from Debian's packages (unpacked by scripts/setup), the same book re-encoded by iconv, and book_info
// run on files of each format and on paths that are not book files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Books/BookJSON.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "support/BookInvariants.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using test::ChildProcess;
using test::TempDir;

// What a program writes on its standard output (and error), and how it ended.
struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun run(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    const TempDir folder;
    ChildProcess child(program, arguments, {.output = folder / "output"});
    ProgramRun result;
    result.status = child.wait();
    result.output = test::readFile(folder / "output");
    return result;
}

std::string gunzipped(const std::filesystem::path& file) {
    const ProgramRun unpacked = run("gzip", {"-dc", file.string()});
    EXPECT_EQ(unpacked.status, 0) << file;
    return unpacked.output;
}

std::string liveManual(const std::string& language) {
    return gunzipped(
        test::corpusFile("live-manual-txt", "usr/share/doc/live-manual/txt/live-manual." + language + ".txt.gz"));
}

TEST(BookFiles, TheLiveManualsOpenAsPlainTextInTheirLanguages) {
    for (const std::string language : {"en", "fr", "ja"}) {
        const ParsedBook book = BookParsers::parse(liveManual(language), BookFormat::txt, "live-manual.txt");
        EXPECT_EQ(test::brokenBookInvariant(book), "") << language;
        EXPECT_EQ(book.detectedLanguage, language);
        EXPECT_EQ(book.title, "live-manual");
        EXPECT_GT(book.paragraphs.size(), 500U) << language;
    }
}

TEST(BookFiles, ThePandocReadmeHasOneChapterPerHeadingLine) {
    const std::string text = gunzipped(test::corpusFile("pandoc-data", "usr/share/doc/pandoc-data/README.md.gz"));
    const ParsedBook book = BookParsers::parse(text, BookFormat::md, "README.md");
    EXPECT_EQ(test::brokenBookInvariant(book), "");
    std::vector<std::string> titles;
    for (const BookChapter& chapter : book.chapters) titles.push_back(chapter.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Pandoc", "The universal markup converter", "Installing",
                                                "Documentation", "Contributing", "License"}));
    for (const BookChapter& chapter : book.chapters)
        EXPECT_TRUE(book.paragraphs[static_cast<std::size_t>(chapter.startParagraph)].isHeading) << chapter.title;
    EXPECT_EQ(book.detectedLanguage, "en");
}

TEST(BookFiles, TheEnglishManualReEncodedToUtf16GivesTheSameBook) {
    const TempDir folder;
    const std::filesystem::path utf8 = folder / "manual.txt";
    std::ofstream(utf8, std::ios::binary) << liveManual("en");
    const ParsedBook original = BookParsers::parse(test::readFile(utf8), BookFormat::txt, "manual.txt");
    const ProgramRun little = run("iconv", {"-f", "UTF-8", "-t", "UTF-16LE", utf8.string()});
    const ProgramRun big = run("iconv", {"-f", "UTF-8", "-t", "UTF-16BE", utf8.string()});
    ASSERT_EQ(little.status, 0);
    ASSERT_EQ(big.status, 0);
    ASSERT_NE(little.output.substr(0, 2), "\xFF\xFE");  // no mark
    for (const std::string& bytes : {little.output, "\xFE\xFF" + big.output}) {
        const ParsedBook decoded = BookParsers::parse(bytes, BookFormat::txt, "manual.txt");
        EXPECT_EQ(decoded.paragraphs, original.paragraphs);
        EXPECT_EQ(decoded.chapters, original.chapters);
        EXPECT_EQ(decoded.bodyStartIndex, original.bodyStartIndex);
        EXPECT_EQ(decoded.detectedLanguage, "en");
    }
}

std::vector<json> linesOf(const std::string& output) {
    std::vector<json> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

TEST(BookInfo, PrintsOneBookPerFile) {
    const TempDir folder;
    std::ofstream(folder / "Сказка_о_рыбаке.txt", std::ios::binary)
        << "\xC3\xEB\xE0\xE2\xE0 1\n\n\xC6\xE8\xEB \xF1\xF2\xE0\xF0\xE8\xEA \xF1\xEE \xF1\xE2\xEE\xE5\xFE "
           "\xF1\xF2\xE0\xF0\xF3\xF5\xEE\xE9.";
    std::ofstream(folder / "guide.markdown", std::ios::binary) << "# Guide\n\nRun [it](x).";
    const ProgramRun info = run(test::buildDir() / "bin" / "book_info",
                                {(folder / "Сказка_о_рыбаке.txt").string(), (folder / "guide.markdown").string()});
    EXPECT_EQ(info.status, 0) << info.output;
    const std::vector<json> lines = linesOf(info.output);
    ASSERT_EQ(lines.size(), 2U) << info.output;
    const ParsedBook tale = bookFromJson(lines[0].dump());
    EXPECT_EQ(tale.title, "Сказка о рыбаке");
    ASSERT_EQ(tale.paragraphs.size(), 2U);
    EXPECT_EQ(tale.paragraphs[1].text, "Жил старик со своею старухой.");
    const ParsedBook guide = bookFromJson(lines[1].dump());
    EXPECT_EQ(guide.paragraphs[1].text, "Run it.");
}

TEST(BookInfo, RefusesWhatIsNoBookFile) {
    const TempDir folder;
    std::ofstream(folder / "book.txt") << "Text.";
    std::filesystem::create_symlink(folder / "book.txt", folder / "link.txt");
    std::filesystem::create_directory(folder / "folder.md");
    ASSERT_EQ(::mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
    std::ofstream(folder / "blank.txt") << "\n\n \n";
    std::ofstream(folder / "scan.pdf") << "%PDF-1.4";
    std::ofstream(folder / "notes.odt") << "x";
    const std::vector<std::string> names{"link.txt", "folder.md", "pipe.txt",    "blank.txt",
                                         "scan.pdf", "notes.odt", "missing.txt", "book.txt"};
    std::vector<std::string> arguments;
    for (const std::string& name : names) arguments.push_back((folder / name).string());
    // A FIFO that book_info waited on would hold the run until the test's time-out.
    const ProgramRun info = run(test::buildDir() / "bin" / "book_info", arguments);
    EXPECT_EQ(info.status, 1);
    const std::vector<json> lines = linesOf(info.output);
    ASSERT_EQ(lines.size(), names.size()) << info.output;
    const std::vector<std::string> errors{"unreadable",        "unreadable",    "unreadable", "emptyText",
                                          "unsupportedFormat", "unknownFormat", "unreadable"};
    for (std::size_t at = 0; at < errors.size(); ++at) {
        EXPECT_EQ(lines[at]["file"], arguments[at]);
        EXPECT_EQ(lines[at].value("error", ""), errors[at]) << names[at];
        EXPECT_TRUE(lines[at]["message"].is_string()) << names[at];
    }
    EXPECT_EQ(lines[3]["message"], "В файле не найден читаемый текст.");
    EXPECT_FALSE(lines.back().contains("error"));
    EXPECT_EQ(lines.back()["paragraphs"][0]["text"], "Text.");
}

}  // namespace
}  // namespace tolvex
