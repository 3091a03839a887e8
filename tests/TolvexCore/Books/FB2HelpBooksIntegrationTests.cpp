// Real FB2 books: the sixteen help books of a Debian e-book reader package (its data only), as shipped, with their
// one undeclared entity reference deleted, zipped by Info-ZIP and re-encoded by iconv.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "support/BookInvariants.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

const std::vector<std::string> helpLanguages = {"cs", "de", "en", "es", "fi", "fr", "hu", "id",
                                                "it", "lt", "nl", "ru", "sv", "uk", "vi", "zh"};

std::filesystem::path helpBook(const std::string& language) {
    return test::corpusFile("fbreader", "usr/share/FBReader/help/MiniHelp." + language + ".fb2");
}

// The book with its reference to the reader's version, which no declaration defines, deleted.
std::string editedHelpBook(const std::string& language) {
    std::string book = test::readFile(helpBook(language));
    static constexpr std::string_view reference = "&FBReaderVersion;";
    const std::size_t at = book.find(reference);
    if (at != std::string::npos) book.erase(at, reference.size());
    return book;
}

// Runs a fixed script with `sh` in `folder`; its exit status.
int runFB2Script(const std::filesystem::path& folder, const std::string& script) {
    test::ChildProcess shell("sh", {"-c", "cd \"$0\" && " + script, folder.string()});
    return shell.wait();
}

bool sameFB2Book(const ParsedBook& a, const ParsedBook& b) {
    return a.title == b.title && a.author == b.author && a.detectedLanguage == b.detectedLanguage &&
           a.chapters == b.chapters && a.paragraphs == b.paragraphs && a.bodyStartIndex == b.bodyStartIndex;
}

TEST(FB2HelpBooks, TheRussianBookAsShippedEndsAtItsUndeclaredReference) {
    const std::string shipped = test::readFile(helpBook("ru"));
    ASSERT_NE(shipped.find("&FBReaderVersion;"), std::string::npos);
    try {
        BookParsers::parse(shipped, BookFormat::fb2, "MiniHelp.ru.fb2");
        ADD_FAILURE() << "the shipped book opened";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::emptyText(std::string(BookMessages::noReadableText)));
    }
    EXPECT_EQ(BookParsers::fb2CoverImage(shipped), std::nullopt);
}

TEST(FB2HelpBooks, AllSixteenOpenWithTheirReferenceDeleted) {
    for (const std::string& language : helpLanguages) {
        const std::string data = editedHelpBook(language);
        const ParsedBook book = BookParsers::parse(data, BookFormat::fb2, "MiniHelp." + language + ".fb2");
        EXPECT_EQ(test::brokenBookInvariant(book), "") << language;
        EXPECT_EQ(book.author, "FBReader") << language;
        EXPECT_GE(book.paragraphs.size(), 10U) << language;
        const std::optional<std::string> cover = BookParsers::fb2CoverImage(data);
        ASSERT_TRUE(cover) << language;
        EXPECT_TRUE(cover->starts_with("\x89PNG\r\n\x1a\n")) << language;
        if (language == "lt") {
            EXPECT_EQ(book.detectedLanguage, "");
        }
        if (language == "zh") {
            EXPECT_TRUE(data.starts_with("\xEF\xBB\xBF"));
        }
    }
    const ParsedBook russian = BookParsers::parse(editedHelpBook("ru"), BookFormat::fb2, "MiniHelp.ru.fb2");
    EXPECT_EQ(russian.title, "О программе FBReader");
    EXPECT_EQ(russian.detectedLanguage, "ru");
    EXPECT_EQ(russian.chapters.front().title, "О программе FBReader");
}

// Zipped by Info-ZIP from the file and from a pipe (one member named "-"), and re-encoded to windows-1251 and
// KOI8-R with the declaration saying so: the same book each time.
TEST(FB2HelpBooks, TheRussianBookZippedOrReencodedIsTheSameBook) {
    const test::TempDir folder;
    std::ofstream(folder.path() / "book.fb2", std::ios::binary) << editedHelpBook("ru");
    const ParsedBook expected = BookParsers::parse(editedHelpBook("ru"), BookFormat::fb2, "book.fb2");
    const struct {
        std::string name;
        std::string script;  // makes "out" from book.fb2
    } rows[] = {
        {"zipped from the file", "zip -q out book.fb2 && mv out.zip out"},
        {"zipped from a pipe", "zip -q out - < book.fb2 && mv out.zip out"},
        {"windows-1251",
         "iconv -f utf-8 -t windows-1251 book.fb2 | sed '1s/encoding=\"utf-8\"/encoding=\"windows-1251\"/' > out"},
        {"KOI8-R", "iconv -f utf-8 -t koi8-r book.fb2 | sed '1s/encoding=\"utf-8\"/encoding=\"koi8-r\"/' > out"},
    };
    for (const auto& row : rows) {
        std::filesystem::remove(folder.path() / "out");
        ASSERT_EQ(runFB2Script(folder.path(), row.script), 0) << row.name;
        const std::string data = test::readFile(folder.path() / "out");
        ASSERT_NE(data, editedHelpBook("ru")) << row.name;
        EXPECT_TRUE(sameFB2Book(BookParsers::parse(data, BookFormat::fb2, "book.fb2"), expected)) << row.name;
        EXPECT_EQ(BookParsers::fb2CoverImage(data), BookParsers::fb2CoverImage(editedHelpBook("ru"))) << row.name;
    }
}

}  // namespace
}  // namespace tolvex
