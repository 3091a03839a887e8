/*
 * Checks how the text of PDF pages becomes a book: lines are joined into paragraphs, page numbers
 * and repeated heads and feet are dropped, and the chapters, title, author and start of the body
 * are chosen. Pages are plain strings with their lines split by line feeds, so no PDF file is
 * needed. The book tests build through pdfOf, read the result through pdfTexts and pdfChapters,
 * and several pass it to expectFinishes to see that the finishing step can take it. The line
 * helpers are also tested directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/BookText.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/PDFBook.hpp"
#include "Books/Formats/PDFPageText.hpp"
#include "Books/Formats/PDFRunningLines.hpp"
#include "Text/Regex.hpp"
#include "support/BookInvariants.hpp"
#include "support/BookPlainInput.hpp"

namespace tolvex {
namespace {

using BookParsers::PDFOutlineEntry;
using Pages = std::vector<std::string>;
using Outline = std::vector<PDFOutlineEntry>;

// Outline entries name pages counted from 0. No author is passed, and the tests of title and
// author call pdf directly.
ParsedBook pdfOf(const Pages& pages, const Outline& outline = {}) {
    return BookParsers::pdf(pages, outline, "", std::nullopt, "Fallback");
}

// The error as its kind and message; "none" when the pages were read.
std::string pdfError(const std::function<void()>& read) {
    // Only BookParseError is turned into text. Any other exception leaves this function and fails
    // the test that called it.
    try {
        read();
    } catch (const BookParseError& error) {
        return std::string(kindName(error.kind())) + ": " + error.errorDescription();
    }
    return "none";
}

// A page of body text: `sentences` sentences of about 60 characters each, one per line, marked with `mark`.
std::string bodyPage(const std::string& mark, int sentences = 6) {
    std::string page;
    for (int at = 0; at < sentences; ++at)
        page += mark + " walked along the river and thought about the long day ahead of him\n";
    // The page ends in a line feed, so whatever a caller appends becomes a line of its own. The
    // sentences have no full stop, which lets the lines of a page join into one paragraph.
    return page;
}

std::vector<std::string> pdfTexts(const ParsedBook& book) {
    std::vector<std::string> all;
    for (const BookParagraph& paragraph : book.paragraphs) all.push_back(paragraph.text);
    return all;
}

// Chapters as "title @start".
std::vector<std::string> pdfChapters(const ParsedBook& book) {
    // The number after @ is an index into book.paragraphs, not a page. The two agree only while
    // each page before it gives exactly one paragraph.
    std::vector<std::string> all;
    for (const BookChapter& chapter : book.chapters)
        all.push_back(chapter.title + " @" + std::to_string(chapter.startParagraph));
    return all;
}

// What every reading must allow: the host's finishing step gives a book of the finished shape.
void expectFinishes(const ParsedBook& book, const std::string& name) {
    const test::SilentLanguageRecognizer recognizer;
    EXPECT_EQ(test::brokenBookInvariant(BookParsers::finish(book, "book.pdf", recognizer)), "") << name;
    // This looks at the book as pdf returned it, not at the finished one: its paragraphs must not
    // be assigned to chapters yet, even when the book has several.
    for (const BookParagraph& paragraph : book.paragraphs) EXPECT_EQ(paragraph.chapterIndex, 0) << name;
}

TEST(PDFPageText, JoinsLinesIntoParagraphs) {
    // The other lines of a row are measured against its widest line. A line much shorter than this
    // one that ends a sentence closes its paragraph, while a full-width line runs on even after a
    // full stop.
    const std::string wide = "This line is long enough to be the widest one here";  // 50 characters
    // A hyphen at the end of a line goes when a letter follows, so "exam-" and "ple" give
    // "example", but it stays, with a space, before a digit or a bracket. A dash with a space
    // after it opens a new paragraph as dialogue; "-Yes" has no such space and is joined on. A
    // heading such as "Глава 2" stands alone, cut off from the lines on both sides.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"exam-", "ple"}, "example"},
        {{"2-", "3"}, "2- 3"},
        {{"well-", "(known"}, "well- (known"},
        {{"Ёлки-", "палки"}, "Ёлкипалки"},
        {{wide, "short line.", "New paragraph here."}, wide + " short line.\n\nNew paragraph here."},
        {{wide + ".", "and it goes on"}, wide + ". and it goes on"},
        {{wide + ".", "\u2014 Yes, he said."}, wide + ".\n\n\u2014 Yes, he said."},
        {{wide + ".", "- Yes, he said."}, wide + ".\n\n- Yes, he said."},
        {{wide + ".", "-Yes"}, wide + ". -Yes"},
        {{wide, "a \u00BB", "b !", "c ?", "d \u2026", "e \"", "f"},
         wide + " a \u00BB\n\nb !\n\nc ?\n\nd \u2026\n\ne \"\n\nf"},
        {{wide, "a ;", "b"}, wide + " a ; b"},
        {{"Short one.", "Another short.", "no end", "tail"}, "Short one.\n\nAnother short.\n\nno end tail"},
        {{"Some text", "Глава 2", "After heading", "continues"}, "Some text\n\nГлава 2\n\nAfter heading continues"},
        {{"a", "", "", "b", ""}, "a\n\nb\n\n"},
        {{"", "a"}, "a"},
        {{}, ""},
    };
    for (const auto& [lines, joined] : cases) EXPECT_EQ(BookParsers::joinPDFPageLines(lines), joined) << lines[0];
}

TEST(PDFPageText, PageNumberAndContentsLines) {
    // Up to five digits count as a page number, with or without dashes around them. A sixth digit
    // or a word makes the line ordinary text.
    const std::vector<std::pair<std::string, bool>> pageNumbers{
        {"12", true},      {"- 12 -", true},   {"\u2014 7", true},  {"99999", true}, {"7 \u2013", true},
        {"123456", false}, {"Page 12", false}, {"12 of 40", false}, {"", false},
    };
    for (const auto& [line, number] : pageNumbers) EXPECT_EQ(BookParsers::isPDFPageNumberLine(line), number) << line;

    // The scanner answers as the pattern it stands for does.
    static const text::Regex contents(R"((\.\.\.|…|\s{2,})\d+\s*$)");
    // The digits must follow the leader at once. "........12" matches, but in "........ 12" one
    // space comes between, and a single space is no leader. Two or more white space characters are
    // one, so "Chapter 3   15  " matches while "Chapter 3 15" does not.
    const std::vector<std::pair<std::string, bool>> lines{
        {"Глава 1 ........12", true},
        {"Глава 1 ........ 12", false},
        {"Chapter 2\u2026 7", false},
        {"Chapter 2 \u20267", true},
        {"Chapter 3   15  ", true},
        {"Chapter 3 15", false},
        {"Chapter 3\t\t15", true},
        {"Chapter 3 \u00A015", true},
        {"Prologue ...", false},
        {"..12", false},
        {"...12", true},
        {"  5", true},
        {"a  12b", false},
        {"a  12\u000B", true},
        {"a  12 \u000B", true},
        {"a  12\u000B\u000B", true},
        {"a  12\u0085", true},
        {"a \u000B12", true},
        {"a \u00A0.12", false},
        {"a  \u0663\u0664", true},
        {"Заключение  \u2028 99", true},
        {"", false},
        {"12", false},
    };
    for (const auto& [line, answer] : lines) {
        // Scanner and pattern are both held to the same expected answer, so a row that is wrong
        // about the pattern fails as well.
        EXPECT_EQ(BookParsers::isPDFContentsLine(line), answer) << line;
        EXPECT_EQ(contents.search(line), answer) << line;
    }
    // A run of white space before a word: the pattern's engine backtracks over it for every start.
    EXPECT_FALSE(BookParsers::isPDFContentsLine("a" + std::string(1'000'000, ' ') + "b"));
    // The same long run before a digit does make a contents line, so the scanner cannot simply
    // give up on long gaps.
    EXPECT_TRUE(BookParsers::isPDFContentsLine("a" + std::string(1'000'000, ' ') + "9"));
}

TEST(PDFBook, RunningLinesAndPageNumbersGo) {
    // `gone` lists lines that must not begin a paragraph of the book, `kept` texts that must still
    // occur somewhere in it.
    struct RunningCase {
        std::string name;
        Pages pages;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    };
    // Each page has the book's name on top, one sentence of its own and a bare page number as its
    // last line.
    Pages forty;
    for (int page = 0; page < 40; ++page)
        forty.push_back("The Book Name\n" + bodyPage("Page" + std::to_string(page), 1) + std::to_string(page + 1));
    Pages twelve;
    for (int page = 0; page < 12; ++page) {
        // Twice, and far enough apart not to run as the head of one chapter.
        const std::string top = page < 3 ? "Thrice on top" : page == 4 || page == 8 ? "Twice on top" : "";
        // The other pages begin with an empty line. Of 12 pages, a first line found on three is
        // dropped and one found on two is kept.
        twelve.push_back(top + "\n" + bodyPage("P" + std::to_string(page), 1) + "- " + std::to_string(page) + " -");
    }
    // One character too long to be taken for a running line, so it stays although all 12 pages
    // begin with it.
    const std::string long81(81, 'L');
    Pages longFirst;
    for (int page = 0; page < 12; ++page) longFirst.push_back(long81 + "\n" + bodyPage("Q", 1));
    Pages numbers{"12\nBody one.\n\u2014 7", "- 12 -\nBody two.\n99999", "123456\nBody three.\nPage 12"};
    const std::vector<RunningCase> cases{
        {"40 pages", forty, {"The Book Name"}, {}},
        {"12 pages", twelve, {"Thrice on top"}, {"Twice on top"}},
        {"81 characters", longFirst, {}, {long81}},
        {"page numbers", numbers, {"12", "\u2014 7", "- 12 -", "99999"}, {"123456 Body three.", "Page 12"}},
    };
    for (const RunningCase& running : cases) {
        const ParsedBook book = pdfOf(running.pages);
        std::string all;
        for (const std::string& text : pdfTexts(book)) all += "|" + text + "|";
        // The bars mark where paragraphs start and end. A running line that was left in would be
        // joined to the text below it, so it is looked for after a bar and with a space behind it.
        for (const std::string& gone : running.gone) EXPECT_EQ(all.find("|" + gone + " "), std::string::npos) << gone;
        for (const std::string& kept : running.kept) EXPECT_NE(all.find(kept), std::string::npos) << kept;
        expectFinishes(book, running.name);
    }
    // "123456" is no page number, so it stays and runs into the line below. "Page 12" comes after
    // a finished sentence and becomes a paragraph of its own.
    EXPECT_EQ(pdfTexts(pdfOf(numbers)),
              (std::vector<std::string>{"Body one.", "Body two.", "123456 Body three.", "Page 12"}));
}

// Heads and feet that change from chapter to chapter, or carry the page's number, go before the chapters are made;
// a chapter's heading stays on its first page. Each page here is one paragraph of body text under its head.
TEST(PDFBook, RunningHeadsThatChangeGoBeforeTheChapters) {
    // The two functions take a page counted from 0 and give its first and last line; an empty
    // result leaves that line blank.
    struct RunningHeadCase {
        std::string name;
        int pageCount;
        std::function<std::string(int)> head;  // the page's first line
        std::function<std::string(int)> foot;  // its last line
        std::vector<std::string> chapters;
    };
    const std::vector<std::string> names{"One", "Two", "Three", "Four", "Five"};
    const auto none = [](int) { return std::string(); };
    const auto number = [](int page) { return std::to_string(page + 1); };
    // The starts follow from one paragraph a page plus one for each heading kept. With three pages
    // to a chapter that is four paragraphs, so chapters start at 0, 4, 8, 12 and 16; with four
    // pages it is five, so at 0, 5, 10 and 15. Without headings the 12 pages are split into ranges
    // of ten, and the second starts at 10.
    const std::vector<RunningHeadCase> cases{
        {"a chapter's heading as the head of its later pages",
         15,
         [](int page) { return "Chapter " + std::to_string(page / 3 + 1); },
         number,
         {"Chapter 1 @0", "Chapter 2 @4", "Chapter 3 @8", "Chapter 4 @12", "Chapter 5 @16"}},
        {"the chapter on odd pages, the book's name on even ones, with page numbers",
         16,
         [&](int page) {
             // Four pages to a chapter. The first four heads are "Chapter One", "Chapter One 2",
             // "3 The Long River" and "Chapter One 4", and only the first of them may survive.
             const std::string chapter = "Chapter " + names[static_cast<std::size_t>(page / 4)];
             if (page % 4 == 0) return chapter;
             return page % 2 == 1 ? chapter + " " + number(page) : number(page) + " The Long River";
         },
         none,
         {"Chapter One @0", "Chapter Two @5", "Chapter Three @10", "Chapter Four @15"}},
        {"a foot of the book's name beside a changing page number",
         12,
         none,
         [&](int page) {
             return page % 2 == 0 ? "The Long River \u2014 " + number(page) : number(page) + " | The Long River";
         },
         {"Страницы 1–10 @0", "Страницы 11–12 @10"}},
        {"first lines that differ inside stay",
         12,
         [](int page) { return "Step " + std::to_string(page) + " of the walk"; },
         none,
         {"Страницы 1–10 @0", "Страницы 11–12 @10"}},
    };
    for (const RunningHeadCase& running : cases) {
        SCOPED_TRACE(running.name);
        Pages pages;
        std::vector<std::string> heads;
        for (int page = 0; page < running.pageCount; ++page) {
            pages.push_back(running.head(page) + "\n" + bodyPage("P" + std::to_string(page), 3) + running.foot(page));
            heads.push_back(running.head(page));
        }
        const ParsedBook book = pdfOf(pages);
        EXPECT_EQ(pdfChapters(book), running.chapters);
        for (const std::string& text : pdfTexts(book)) {
            EXPECT_EQ(text.find("River"), std::string::npos) << text;
            // The word may occur only in a paragraph that looks like a heading. A head left in and
            // joined to the body text below it would break this.
            EXPECT_EQ(text.find("Chapter") != std::string::npos, BookText::looksLikeHeading(text)) << text;
        }
        expectFinishes(book, running.name);
    }
    // The key is the line without the page number at either end and the separator beside it, so
    // heads that differ only in their number compare equal. Just one number goes: "Chapter 3 41"
    // keeps its 3. A number before a full stop is part of the text, and a line that is only a page
    // number comes back whole.
    EXPECT_EQ(BookParsers::pdfRunningKey("The Long River \u2014 12"), "The Long River");
    EXPECT_EQ(BookParsers::pdfRunningKey("12 | The Long River"), "The Long River");
    EXPECT_EQ(BookParsers::pdfRunningKey("Chapter 3 41"), "Chapter 3");
    EXPECT_EQ(BookParsers::pdfRunningKey("Text of page 3."), "Text of page 3.");
    EXPECT_EQ(BookParsers::pdfRunningKey("- 12 -"), "- 12 -");
}

TEST(PDFBook, ChaptersFromTheOutlineHeadingsOrPageRanges) {
    struct ChapterCase {
        std::string name;
        Pages pages;
        Outline outline;
        std::vector<std::string> chapters;
    };
    const auto pagesOf = [](int count, const std::function<std::string(int)>& page) {
        Pages pages;
        for (int at = 0; at < count; ++at) pages.push_back(page(at));
        return pages;
    };
    // Each such page is one finished sentence and so one paragraph, which makes paragraph and page
    // indexes equal in books without empty pages.
    const auto single = [](int at) { return "Text of page " + std::to_string(at) + "."; };
    // The extreme values check that outline entries far outside the pages are dropped, whatever
    // arithmetic is done on them.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    // One paragraph a page; headings on pages 5, 6 and 20.
    const Pages headed = pagesOf(
        25, [&](int at) { return at == 5 || at == 6 || at == 20 ? "Chapter " + std::to_string(at) : single(at); });
    // Pages 10 to 29 are empty, so page 30 gives paragraph 10. The second range, pages 15 to 29,
    // has no text and starts at the next paragraph, 10. The third starts there too, adds nothing
    // new and is left out.
    Pages gap = pagesOf(45, single);
    for (int at = 10; at < 30; ++at) gap[static_cast<std::size_t>(at)] = "";
    // Outline entries are put in page order, the first of two for one page wins, and page 4 of a
    // four-page book is past the end. An entry for an empty page moves on to the next text, or
    // goes if none follows. An outline that gives chapters is preferred to headings, as the last
    // row shows. A heading right after another, like the one on page 6, starts no chapter. Page
    // ranges come last: 25 pages are split by ten, 45 by fifteen.
    const std::vector<ChapterCase> cases{
        {"outline",
         pagesOf(4, single),
         {{"Three", 3}, {"One", 1}, {"One again", 1}, {"Past", 4}, {"Before", -1}, {"Most", most}, {"Least", least}},
         {"One @1", "Three @3"}},
        {"an entry for a page without text",
         {"a.", "", "c.", ""},
         {{"Empty page", 1}, {"Last page", 3}},
         {"Empty page @1"}},
        {"headings at 5, 6 and 20", headed, {}, {"Chapter 5 @5", "Chapter 20 @20"}},
        {"25 pages", pagesOf(25, single), {}, {"Страницы 1–10 @0", "Страницы 11–20 @10", "Страницы 21–25 @20"}},
        {"45 pages", pagesOf(45, single), {}, {"Страницы 1–15 @0", "Страницы 16–30 @15", "Страницы 31–45 @30"}},
        {"a range that starts nothing new", gap, {}, {"Страницы 1–15 @0", "Страницы 16–30 @10"}},
        {"outline duplicates and a heading",
         pagesOf(5, [&](int at) { return at == 2 ? "Глава 2" : single(at); }),
         {{"First", 0}, {"Also first", 0}},
         {"First @0"}},
    };
    for (const ChapterCase& chapterCase : cases) {
        const ParsedBook book = pdfOf(chapterCase.pages, chapterCase.outline);
        EXPECT_EQ(pdfChapters(book), chapterCase.chapters) << chapterCase.name;
        // Chapter ids are positions in the list, counted after the dropped entries are gone.
        for (std::size_t at = 0; at < book.chapters.size(); ++at)
            EXPECT_EQ(book.chapters[at].id, static_cast<std::int64_t>(at)) << chapterCase.name;
        expectFinishes(book, chapterCase.name);
    }
}

TEST(PDFBook, WhereTheBodyStarts) {
    // `bodyStart` need only be the beginning of the paragraph, so the rows don't depend on how the
    // rest of the page is joined.
    struct BodyCase {
        std::string name;
        Pages pages;
        Outline outline;
        std::string bodyStart;  // how the paragraph the body starts at begins
    };
    // Ten lines each, of which `leaders` end in dot leaders or a wide gap before a page number.
    const auto listing = [](int leaders, const std::string& leader) {
        // This title line and the nine below make ten, so `leaders` reads as a share out of ten.
        std::string page = "Listing of the parts\n";
        for (int line = 0; line < 9; ++line)
            page += line < leaders ? "Chapter " + std::to_string(line) + " of the long story told here" + leader +
                                         std::to_string(line * 10) + "\n"
                                   : "A note about the parts of this book that come next\n";
        return page;
    };
    const std::string body = bodyPage("Body");
    const std::string rights = "This edition © 2020 The Author. All rights reserved.\n" + bodyPage("Rights", 4);
    // The same kind of notice on a page of 16 lines. A short page with a notice is skipped as
    // front matter, but this one is long enough to be the body itself.
    const std::string longRights = "This edition © 2020\n" + bodyPage("Long", 15);
    Pages late;
    for (int page = 0; page < 20; ++page) late.push_back("Short " + std::to_string(page) + ".");
    // The only long page has index 20, just past the twenty that are searched, so the body starts
    // at the first paragraph.
    late.push_back(body);
    // Four contents lines out of ten make a contents page, three do not. Nine lines with a space
    // between leader and number count for nothing, in line with isPDFContentsLine. With an
    // outline, a chapter with enough text decides: in "a chapter to the end" it runs from "Short."
    // through the long page, so the body starts at "Short." and not at the long page.
    const std::vector<BodyCase> cases{
        {"a short title page", {"My Book\nBy Someone", body}, {}, "Body"},
        {"a contents page", {listing(5, "........"), body}, {}, "Body"},
        {"4 of 10 lines with a gap", {listing(4, "  "), body}, {}, "Body"},
        {"3 of 10 lines", {listing(3, "........"), body}, {}, "Listing"},
        {"leaders and a space", {listing(9, "... "), body}, {}, "Listing"},
        {"a rights notice", {rights, body}, {}, "Body"},
        {"a long page with a notice", {longRights, body}, {}, "This edition"},
        {"a front-matter title", {"Об авторе\n" + bodyPage("About"), body}, {}, "Body"},
        {"no page qualifies", {"Short.", "Also short."}, {}, "Short."},
        {"a substantial outline chapter", {"Title page", body}, {{"Cover", 0}, {"Start", 1}}, "Body"},
        {"the outline settles nothing", {"Title page", body}, {{"Start", 0}}, "Body"},
        {"a chapter to the end", {"Title page", "Short.", body}, {{"Start", 1}}, "Short."},
        {"a page past the first 20", late, {}, "Short 0."},
    };
    for (const BodyCase& bodyCase : cases) {
        const ParsedBook book = pdfOf(bodyCase.pages, bodyCase.outline);
        // The test must stop here when the index is too large, because the lines below use it to
        // reach into the paragraphs. std::ssize keeps the comparison signed.
        ASSERT_LT(book.bodyStartIndex, std::ssize(book.paragraphs)) << bodyCase.name;
        EXPECT_TRUE(book.paragraphs[static_cast<std::size_t>(book.bodyStartIndex)].text.starts_with(bodyCase.bodyStart))
            << bodyCase.name << ": " << book.paragraphs[static_cast<std::size_t>(book.bodyStartIndex)].text;
        expectFinishes(book, bodyCase.name);
    }
}

TEST(PDFBook, TitlesAndAuthor) {
    // The name of the writing program is cut off first and the rest is judged: "Report.docx" is a
    // file name and gives no title, "Budget" is kept. Trimming comes before that cut, so " Spaced"
    // keeps its second space. Placeholder names are refused in any case and with a number behind
    // them, but "Documents" is a title.
    const std::vector<std::pair<std::string, std::optional<std::string>>> titles{
        {"Microsoft Word - Report.docx", std::nullopt},
        {"Microsoft Excel - Budget", "Budget"},
        {"Microsoft Word -  Spaced", " Spaced"},
        {"Untitled", std::nullopt},
        {"DOCUMENT3", std::nullopt},
        {"Document", std::nullopt},
        {"Documents", "Documents"},
        {"Без названия", std::nullopt},
        {"notes.PDF", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"  Война и мир  ", "Война и мир"},
    };
    for (const auto& [title, usable] : titles) EXPECT_EQ(BookParsers::usablePDFTitle(title), usable) << title;
    EXPECT_EQ(BookParsers::maxPDFPages, 10'000);

    const Pages pages{"Text."};
    EXPECT_EQ(BookParsers::pdf(pages, {}, "Untitled", "", "Fallback").title, "Fallback");
    EXPECT_FALSE(BookParsers::pdf(pages, {}, "Untitled", "", "Fallback").author.has_value());
    const ParsedBook book = BookParsers::pdf(pages, {}, " Война и мир ", " Лев Толстой ", "Fallback");
    EXPECT_EQ(book.title, "Война и мир");
    // Unlike the title, the author is passed on as given, with the spaces around it.
    EXPECT_EQ(book.author, " Лев Толстой ");
    EXPECT_EQ(book.detectedLanguage, "");
}

TEST(PDFBook, RefusalsAndTheBudget) {
    const std::string noTextLayer =
        "emptyText: В этом PDF нет текстового слоя (похоже на скан без распознанного текста).";
    // A document without pages and one whose pages hold no text are told apart by their messages.
    EXPECT_EQ(pdfError([] { pdfOf({}); }), "emptyText: PDF пустой.");
    // The ideographic space U+3000 counts as white space here, so a page holding only that has no
    // text.
    EXPECT_EQ(pdfError([] { pdfOf({" \t\n\r\n  ", "\u3000"}); }), noTextLayer);
    // These pages do hold text, but all of it is a running head or a page number. The check for a
    // text layer must therefore look at what is left after those are dropped.
    Pages runningOnly;
    for (int page = 0; page < 12; ++page) runningOnly.push_back("Header\n\n" + std::to_string(page + 1));
    EXPECT_EQ(pdfError([&] { pdfOf(runningOnly); }), noTextLayer);
    EXPECT_EQ(pdfError([] { pdfOf(Pages(10'000, "")); }), noTextLayer);

    // The emoji counts as the two UTF-16 units it takes: 8,000,000 + 7,999,998 + 2 is exactly
    // 16,000,000, which is still accepted. `over` holds one character more and is refused.
    const Pages exact{std::string(8'000'000, 'a'), std::string(7'999'998, 'b') + "\U0001F600"};
    EXPECT_EQ(pdfOf(exact).paragraphs.size(), 2U);
    const Pages over{std::string(8'000'000, 'a'), std::string(8'000'000, 'b') + "c"};
    EXPECT_EQ(pdfError([&] { pdfOf(over); }), "tooLarge: " + std::string(BookMessages::tooLarge));
}

TEST(PDFBook, HostilePagesEndInTime) {
    // White space inside a line shrinks to one space, however long it is.
    const Pages spaced{"one" + std::string(1'000'000, ' ') + "two"};
    EXPECT_EQ(pdfTexts(pdfOf(spaced)), std::vector<std::string>{"one two"});
    // As many pages as maxPDFPages allows, with text on the last one alone. Its page index is
    // 9,999 but its paragraph is the first, hence "Last @0", and the entry far past the end is
    // dropped.
    Pages many(10'000, "");
    many.back() = "The one page with text.";
    const ParsedBook book = pdfOf(many, {{"Last", 9'999}, {"Far", 1LL << 62}});
    EXPECT_EQ(pdfChapters(book), std::vector<std::string>{"Last @0"});
    expectFinishes(book, "10,000 pages");
    expectFinishes(pdfOf(spaced), "a line of spaces");
}

}  // namespace
}  // namespace tolvex
