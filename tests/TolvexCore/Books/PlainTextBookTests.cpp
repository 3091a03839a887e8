/*
 * Gives hand-made texts to plainText and compares the resulting ParsedBook: paragraph texts,
 * heading flags, chapters, book title and the index where the body begins. The flag after the text
 * switches Markdown reading on, and the last argument becomes the book title and names the one
 * chapter of a text without headings. Three steps behind plainText are also called directly:
 * withParagraphBreaks, stripMarkdownInline and frontMatterEnd. Most tests walk a table of cases;
 * others build texts of exact size to pin a limit or to time the parser. The tests share small
 * helpers but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/BookText.hpp"
#include "Books/Formats/PlainTextBook.hpp"
#include "Books/Markup/MarkdownInline.hpp"

namespace tolvex::BookParsers {
namespace {

// Reduces a book to its paragraph texts, so a whole result compares with one list. Heading flags
// and chapter indexes are lost on the way; a test that cares about them has to check them itself.
std::vector<std::string> textsOf(const ParsedBook& book) {
    std::vector<std::string> texts;
    for (const BookParagraph& paragraph : book.paragraphs) texts.push_back(paragraph.text);
    return texts;
}

// Calls `line` with 0 to count - 1 and joins the results with one newline between neighbours and
// none at the end. A count of 30 therefore holds 29 newlines, and the tests that append "\n" or
// "\n\n" rely on that to know how many blank lines they add.
std::string lines(std::size_t count, const std::function<std::string(std::size_t)>& line) {
    std::string text;
    for (std::size_t at = 0; at < count; ++at) text += (at ? "\n" : "") + line(at);
    return text;
}

// The two markers differ in strictness: a start line counts as a marker if stars close it, while
// an end line is cut even when it breaks off before any closing stars, as in the second case.
TEST(PlainTextBook, CutsLibraryBoilerplate) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> expected;
    };
    // With "Head *** START ... EBOOK *** X *** tail", everything through the last stars goes, so
    // "tail" survives and joins the next line. In the last case \r\n and a lone \r are one line
    // end each: "A\r\nB" and "C\rD" are paragraphs of two lines, and the \r\n\r\n between them is
    // the break.
    const std::vector<Case> cases{
        {"both markers",
         "Licence text\n\n*** START OF THE PROJECT GUTENBERG EBOOK WAR ***\n\nThe book.\n\n"
         "*** END OF THE PROJECT GUTENBERG EBOOK WAR ***\n\nMore licence",
         {"The book."}},
        {"any letter case",
         "x\n***start of this project gutenberg ebook y***\nBody\n***End of the Project Gutenberg",
         {"Body"}},
        {"only an end marker", "Body\n\n*** END OF THE PROJECT GUTENBERG EBOOK\n\nTail", {"Body"}},
        {"a start line without its closing stars is no marker",
         "*** START OF THE PROJECT GUTENBERG EBOOK\n\nBody",
         {"*** START OF THE PROJECT GUTENBERG EBOOK", "Body"}},
        {"the last stars of the start line end it",
         "Head *** START OF THE PROJECT GUTENBERG EBOOK *** X *** tail\nBody",
         {"tail Body"}},
        {"windows line ends", "A\r\nB\r\n\r\nC\rD", {"A B", "C D"}},
    };
    for (const Case& c : cases) EXPECT_EQ(textsOf(plainText(c.text, false, "T")), c.expected) << c.what;
}

// A text with hardly any blank lines gets its breaks from other cues: the indent of some of its
// lines, or lines so long that they must be whole paragraphs. If neither cue applies, it stays one
// paragraph.
TEST(PlainTextBook, RepairsParagraphBreaks) {
    const std::string indented =
        lines(30, [](std::size_t at) { return (at % 3 == 0 ? "  Line " : "line ") + std::to_string(at); });
    const ParsedBook byIndent = plainText(indented, false, "T");
    // A line of a million spaces between two words joins them with one space.
    EXPECT_EQ(plainText("Alpha" + std::string(1'000'000, ' ') + "omega", false, "T").paragraphs.at(0).text,
              "Alpha omega");
    // An assertion that stops the test, because the next line indexes into the paragraphs.
    ASSERT_EQ(byIndent.paragraphs.size(), 10U);
    EXPECT_EQ(byIndent.paragraphs[1].text, "Line 3 line 4 line 5");

    // If all lines are indented, the indent marks no beginnings. These lines are also too short to
    // count as long, so the text comes back unchanged and reads as a single paragraph.
    const std::string allIndented = lines(30, [](std::size_t at) { return "  line " + std::to_string(at); });
    EXPECT_EQ(withParagraphBreaks(allIndented), allIndented);
    EXPECT_EQ(plainText(allIndented, false, "T").paragraphs.size(), 1U);

    const auto longLines = [](std::size_t length) {
        return lines(30, [length](std::size_t at) { return std::to_string(at) + std::string(length - 2, 'x') + "."; });
    };
    EXPECT_EQ(plainText(longLines(200), false, "T").paragraphs.size(), 30U);
    const ParsedBook shortLines = plainText(longLines(60), false, "T");
    ASSERT_EQ(shortLines.paragraphs.size(), 1U);
    // The first line takes 60 characters: "0", 58 letters and the full stop. Characters 61 and 62
    // are the joining space and the "1" that opens the next line, which proves that the lines were
    // joined with one space.
    EXPECT_EQ(shortLines.paragraphs[0].text.substr(0, 62), "0" + std::string(58, 'x') + ". 1");

    // A mean of exactly 101 characters per line is long, 100 is not; both counted in characters, not bytes.
    const auto cyrillicLines = [](std::size_t length) {
        // The letter takes two bytes in UTF-8, so a line of 100 letters is 200 bytes long.
        // Counting bytes would put both lengths far above the limit and split the second text too.
        std::string line;
        for (std::size_t at = 0; at < length; ++at) line += "ж";
        return lines(30, [line](std::size_t) { return line; });
    };
    EXPECT_EQ(plainText(cyrillicLines(101), false, "T").paragraphs.size(), 30U);
    EXPECT_EQ(plainText(cyrillicLines(100), false, "T").paragraphs.size(), 1U);

    // One blank line per 20 filled lines is break enough; 20 lines are too few to repair.
    const std::string twoBlank = longLines(200) + "\n\n";
    // Two newlines at the end leave two blank lines for 30 filled ones, more than one per 20, so
    // nothing is changed. A single newline leaves one blank line, enough for 20 filled lines but
    // not for 30, and the text is repaired.
    EXPECT_EQ(withParagraphBreaks(twoBlank), twoBlank);
    EXPECT_NE(withParagraphBreaks(longLines(200) + "\n"), longLines(200) + "\n");
    // At 200 characters these lines are long enough to be split, so it is their number alone that
    // keeps the text as it is.
    const std::string twenty = lines(20, [](std::size_t) { return std::string(200, 'y'); });
    EXPECT_EQ(withParagraphBreaks(twenty), twenty);
    // An ideographic space indents as well.
    const std::string ideographic = lines(30, [](std::size_t at) { return (at % 3 == 0 ? "\u3000行" : "行"); });
    EXPECT_EQ(plainText(ideographic, false, "T").paragraphs.size(), 10U);
}

// The paragraphs are numbered 0 to 4: "Глава 1", its text, "Partial truth.", "CHAPTER II" and
// "End.". A heading is itself the first paragraph of its chapter, so the second chapter starts at
// 3 and "End." belongs to chapter index 1.
TEST(PlainTextBook, ChapterHeadingsAndTheOneChapterOfABookWithout) {
    const ParsedBook book = plainText("Глава 1\n\nТекст главы.\n\nPartial truth.\n\nCHAPTER II\n\nEnd.", false, "My");
    ASSERT_EQ(book.chapters.size(), 2U);
    EXPECT_EQ(book.chapters[0].title, "Глава 1");
    EXPECT_EQ(book.chapters[1].startParagraph, 3);
    EXPECT_TRUE(book.paragraphs[0].isHeading);
    // "Partial truth." begins with the letters of "Part" but is no chapter heading: the word has
    // to end there.
    EXPECT_FALSE(book.paragraphs[2].isHeading);
    EXPECT_EQ(book.paragraphs[4].chapterIndex, 1);
    EXPECT_EQ(book.title, "My");
    EXPECT_EQ(book.author, std::nullopt);
    EXPECT_EQ(book.detectedLanguage, "");

    // Without headings the whole text becomes one chapter named after the given title. If that
    // title is empty, the chapter gets a stock name while the book's own title stays empty.
    EXPECT_EQ(plainText("Just text.", false, "Fallback").chapters[0].title, "Fallback");
    const ParsedBook untitled = plainText("Just text.", false, "");
    EXPECT_EQ(untitled.chapters[0].title, "Текст");
    EXPECT_EQ(untitled.title, "");
    EXPECT_TRUE(plainText("\n\n  \n\n", false, "T").paragraphs.empty());
    EXPECT_TRUE(plainText("\n\n  \n\n", false, "T").chapters.empty());
}

TEST(PlainTextBook, MarkdownHeadingsAndInlineMarks) {
    // The bare "###" has no text and leaves neither a paragraph nor a chapter, which is why two
    // chapters come out of three heading lines. The image vanishes together with its alternative
    // text, and the underscores inside snake_case_name are no emphasis.
    const ParsedBook book = plainText(
        "# Title\n\n## The *brave* one\n\n###\n\nSee ![pic](a.png) the [site](http://x) and **bold** words.\n"
        "- item one\n- item two\n\n> quoted _text_ here\n\nsnake_case_name stays",
        true, "T");
    EXPECT_EQ(textsOf(book),
              (std::vector<std::string>{"Title", "The brave one", "See the site and bold words.", "item one",
                                        "item two", "quoted text here", "snake_case_name stays"}));
    ASSERT_EQ(book.chapters.size(), 2U);
    EXPECT_EQ(book.chapters[1].title, "The brave one");
    EXPECT_TRUE(book.paragraphs[1].isHeading);
    EXPECT_EQ(book.paragraphs[6].chapterIndex, 1);
}

// Collects the chapter titles in order. The block cases below pass "T" as the book title, so an
// expected list of just "T" means that the parser found no heading at all.
std::vector<std::string> chapterTitlesOf(const ParsedBook& book) {
    std::vector<std::string> titles;
    for (const BookChapter& chapter : book.chapters) titles.push_back(chapter.title);
    return titles;
}

// Checks paragraphs and chapters together, because text that merely looks like a heading can come
// out right as a paragraph and still open a chapter by mistake. "Chapter 1" in a fence and
// "Chapter 2" in indented code must stay plain paragraphs.
TEST(PlainTextBook, MarkdownBlocksBecomeParagraphsAndChaptersFollowTheHeadings) {
    struct Case {
        const char* what;
        std::string markdown;
        std::vector<std::string> paragraphs;
        std::vector<std::string> chapters;
    };
    // Some results follow from the order of steps. Tags go before entities are decoded, so
    // "&lt;b&gt;" ends as a visible "<b>". In tables an empty cell adds no separator, a cell
    // ending in a full stop is followed by a space instead of "; ", and an escaped bar stays
    // inside its cell. In "---\nJust text\n---" the block has no key, so the first rule is a
    // thematic break and the second one underlines a heading.
    const std::vector<Case> cases{
        {"hash headings, closing hashes dropped; seven hashes or none before a word are text",
         "# One #\n\nText.\n\n###### Six ##\n\n####### seven\n\n#hashtag\nand #include <x>",
         {"One", "Text.", "Six", "####### seven", "#hashtag and #include <x>"},
         {"One", "Six"}},
        {"underlined headings, the lines above joined",
         "Title\n=====\n\nBody text\nwraps here.\n\nTwo\nlines\n---\n\nMore.",
         {"Title", "Body text wraps here.", "Two lines", "More."},
         {"Title", "Two lines"}},
        {"thematic breaks give nothing", "Intro.\n\n---\n\n* * *\n\n___\n\nEnd.", {"Intro.", "End."}, {"T"}},
        {"fenced code keeps its text as it is and opens no chapter",
         "# Start\n\n```sh\n# not a heading\nmake  **all** &amp;\n\n# still code\n```\n\n~~~\n## nor this\n```\n~~~\n\n"
         "After.",
         {"Start", "# not a heading make **all** &amp;", "# still code", "## nor this ```", "After."},
         {"Start"}},
        {"an unclosed fence runs to the end",
         "Text.\n\n````\n# code\n\nChapter 1",
         {"Text.", "# code", "Chapter 1"},
         {"T"}},
        {"indented code after a blank line; an indented line inside a paragraph continues it",
         "Para\n    continued.\n\n    # comment\n    int x;\n\n\tChapter 2\n\nNext.",
         {"Para continued.", "# comment int x;", "Chapter 2", "Next."},
         {"T"}},
        {"list items are paragraphs of their own; numbers stay",
         "Intro:\n- one\n- two\n  wrapped\n* three\n    - nested\n+ Part of it\n\n1. First step\n2) Second\n\n   "
         "Continued item.\n"
         "\nBack to text.",
         {"Intro:", "one", "two wrapped", "three", "nested", "Part of it", "1. First step", "2) Second",
          "Continued item.", "Back to text."},
         {"T"}},
        {"nested lists, each item its own paragraph at every depth",
         "* [Top](#top)\n  * [Second](#s)\n    * [Third](#t)\n    * [Third too](#t2)\n      * [Fourth](#f)\n  * "
         "[Back](#b)\n"
         "* [Out](#o)",
         {"Top", "Second", "Third", "Third too", "Fourth", "Back", "Out"},
         {"T"}},
        {"a backslash makes a mark a plain character",
         "\\*not emphasis\\*, x86\\_64, \\[!TIP], \\&amp; and a \\ alone\n\n# \\# one",
         {"*not emphasis*, x86_64, [!TIP], &amp; and a \\ alone", "# one"},
         {"# one"}},
        {"a number inside running text starts no list unless it is one",
         "It was\n2. the second\n1984 was a year",
         {"It was 2. the second 1984 was a year"},
         {"T"}},
        {"tables become rows of text without the delimiter row",
         "| Name | Age |\n|:-----|----:|\n| Ann | 31 |\n| **Bob** | |\n| Yes. | No \\| maybe |\n\nAfter.",
         {"Name; Age", "Ann; 31", "Bob", "Yes. No | maybe", "After."},
         {"T"}},
        {"tables without outer bars, right under a paragraph, ended by a heading",
         "Sizes:\na | b\n--|--\nc | d\n# Next",
         {"Sizes:", "a; b", "c; d", "Next"},
         {"Next"}},
        {"bars without a delimiter row, or with too few cells, are text",
         "a | b\n\n| a | b |\n|---|",
         {"a | b", "| a | b | |---|"},
         {"T"}},
        {"comments and link definitions disappear; references read as their text",
         "<!-- hidden\n# not a chapter\n\n-->\nVisible <!-- inline --> text.\n\n[ref]: https://x.org \"Title\"\n"
         "[other]: <https://y>\n  [Third thing]:\n\nSee [the docs][ref], [other], [REF][] and [unknown].\n\n"
         "## [1.0.0] - 2020-01-01\n\n[1.0.0]: https://github.com/x/compare\n[^1]: A footnote.",
         {"Visible text.", "[Third thing]:", "See the docs, other, REF and [unknown].", "1.0.0 - 2020-01-01",
          "[^1]: A footnote."},
         {"1.0.0 - 2020-01-01"}},
        {"a comment opener nothing closes is text",
         "<!-- never closed\n\nText.",
         {"<!-- never closed", "Text."},
         {"T"}},
        {"entities decoded after the marks",
         "Tom &amp; Jerry &copy; 2020 &#8212; &#x41; &bogus; &lt;b&gt;\n\n# A &amp; B",
         {"Tom & Jerry © 2020 — A &bogus; <b>", "A & B"},
         {"A & B"}},
        {"emphasis, code, links, images and addresses lose their syntax",
         "**Bold** and *it* and _u_ and ~~s~~ and `code` [link](http://x) ![img](y.png) <https://z.org> <a@b.org>",
         {"Bold and it and u and s and code link https://z.org a@b.org"},
         {"T"}},
        {"quotes are paragraphs; a quote starts a new one",
         "Before\n> quoted\n> lines\n>\n> > deeper\n\nplain",
         {"Before", "quoted lines", "deeper", "plain"},
         {"T"}},
        {"a metadata block at the top is no text",
         "---\ntitle: Guide\ntags: [a, b]\n...\n\n# Start\n\nText.",
         {"Start", "Text."},
         {"Start"}},
        {"rules around a line without a key are no metadata block",
         "---\nJust text\n---\n\nMore",
         {"Just text", "More"},
         {"Just text"}},
        {"layout tags go, a line break reads as a space, other angle brackets stay",
         "<p align=\"center\">\n  <img src=\"logo.png\" width=\"100\"/>\n</p>\n\nA<br>B and <b>bold</b> in "
         "vector<int>.",
         {"A B and bold in vector<int>."},
         {"T"}},
        {"badges (images inside links) leave nothing; a defined label with an address is that link",
         "[![Build](https://ci/badge.svg)](https://ci) [![npm][npm-image]][npm-url] [![x][npm-image]](https://x) "
         "[npm-url](https://y)\n\n[npm-image]: https://i\n"
         "[npm-url]: https://n",
         {"npm-url"},
         {"T"}},
        {"a list item underlined is no heading", "- item\n---\n\nText", {"item", "Text"}, {"T"}},
    };
    for (const Case& c : cases) {
        // Both lists come from one reading, so they describe the same book.
        const ParsedBook book = plainText(c.markdown, true, "T");
        EXPECT_EQ(textsOf(book), c.paragraphs) << c.what;
        EXPECT_EQ(chapterTitlesOf(book), c.chapters) << c.what;
    }
}

// Calls the inline step alone, without the block parser in front of it. Leading marks such as "+ "
// and "> " are removed here as well, and the ends of the result are trimmed.
TEST(PlainTextBook, StripsMarkdownInlineMarksAsItsPatternsDo) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // A link needs a label and a closing bracket: "[]() kept" and "[a](b" stay as they are, while
    // an image may have an empty label. In "[[x](y)" the link starts at the inner bracket and the
    // outer one remains. A star between letters, as in "in*side*word", is no mark.
    const std::vector<Case> cases{
        {"![alt](x.png)", ""},
        {"![](x.png)after", "after"},
        {"[a](b) [c](d)", "a c"},
        {"[]() kept", "[]() kept"},
        {"[[x](y)", "[x"},
        {"[a] (b)", "[a] (b)"},
        {"[a](b", "[a](b"},
        {"[a\nb](c)", "a\nb"},
        {"![a](b) and ![c](d", "and ![c](d"},
        {"[x](a) [y](b) [z]", "x y [z]"},
        {"**bold** __under__ ~~strike~~ `code`", "bold under strike code"},
        {"*one* and _two_", "one and two"},
        {"in*side*word", "in*side*word"},
        {"+ list", "list"},
        {"> quote", "quote"},
        {"text - not a list", "text - not a list"},
        {"  [ссылка](url) 🙂  ", "ссылка 🙂"},
    };
    for (const Case& c : cases) EXPECT_EQ(stripMarkdownInline(c.text), c.expected) << c.text;
}

// Runs of openings that nothing closes match no pattern, so they must come back letter for letter,
// at a size where trying again from each bracket to the end would take very long.
TEST(PlainTextBook, CraftedBracketRunsOpenAsThePatternsLeaveThem) {
    const std::size_t mebibyte = 1 << 20;
    // Each of the three texts is exactly 1,048,576 bytes long, since the repeated pieces of 2 and
    // 4 bytes divide that number evenly.
    std::string brackets(mebibyte, '[');
    std::string images;
    std::string links;
    while (images.size() < mebibyte) images += "![";
    while (links.size() < mebibyte) links += "[x](";
    EXPECT_EQ(textsOf(plainText(brackets, true, "T")), std::vector<std::string>{brackets});
    EXPECT_EQ(textsOf(plainText(images, true, "T")), std::vector<std::string>{images});
    EXPECT_EQ(textsOf(plainText(links, true, "T")), std::vector<std::string>{links});
    // One closing bracket at the very end completes the first link: its address runs to the first
    // ")" and so takes in all the later openings. The label "x" is what remains.
    EXPECT_EQ(stripMarkdownInline(links + ")"), "x");
}

// The shortest of three readings of `text` as Markdown, in seconds.
double fastestMarkdownReading(const std::string& text) {
    // Larger than any real reading, so the first round always replaces it.
    double fastest = 1e9;
    // The minimum is taken because other work on the machine can only make a reading slower; the
    // fastest round is closest to the true cost.
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // A shape that the parser refuses is timed up to the refusal. Exceptions of other types
        // pass through and fail the test.
        try {
            plainText(text, true, "T");
        } catch (const BookParseError&) {
        }
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
}

TEST(PlainTextBook, CraftedMarkdownReadsInTimeLinearInItsLength) {
    // Each shape repeated: four times the text may take about four times as long; work growing with the square of
    // the length would take sixteen times, and seconds at a megabyte, far past both limits.
    const std::vector<std::string> shapes{
        "#\n",
        "<!--\n",
        "[a]\n[",
        "| a | b |\n|---|---|\n",
        "- x\n  - y\n    - z\n",
        "```\n",
        "> > > > x\n",
        "~~~ ~\n",
        "[x]: y\n[x] [x][x] ![x]\n",
        "&amp;&#1;&\n",
        "*_*_`*_\n",
        "[[[[](((\n",
        "    c\n\n",
        "a\n===\n-\n",
        "1. a\n2) b\n\n",
    };
    // The shape is repeated until the text reaches 64 KiB, so it overshoots by less than one
    // shape.
    const std::size_t small = 64 * 1024;
    for (const std::string& shape : shapes) {
        std::string text;
        while (text.size() < small) text += shape;
        const double once = fastestMarkdownReading(text);
        // The four copies are joined before the call, so building the text is not part of the
        // measured time.
        const double four = fastestMarkdownReading(text + text + text + text);
        // Passing one of the limits is enough. The factor of 10 lies between linear growth (4) and
        // quadratic growth (16). The limit of 0.25 s covers very quick readings, where noise
        // spoils the ratio: 0.001 s and then 0.02 s is a factor of 20 and still fine.
        EXPECT_TRUE(four < 10 * once || four < 0.25) << shape << ": " << once << " s, then " << four << " s";
    }
}

TEST(PlainTextBook, TheBudgetCountsUtf16UnitsAndLeavesMarkdownHeadingsOut) {
    // The largest amount of text that is still accepted; one unit more is refused.
    const std::int64_t limit = 16'000'000;
    EXPECT_EQ(plainText(std::string(limit, 'a'), false, "T").paragraphs[0].text.size(),
              static_cast<std::size_t>(limit));
    // Written out instead of EXPECT_THROW because the error itself is compared, including the
    // message the reader sees. ADD_FAILURE catches the case where nothing is thrown.
    try {
        plainText(std::string(limit + 1, 'a'), false, "T");
        ADD_FAILURE() << "read past the budget";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::tooLarge("Книга слишком большая для Tolvex (больше 16 млн знаков текста)."));
    }
    // The last character takes two units: 15,999,999 + 2 is too many, though it is 16,000,000 characters.
    EXPECT_THROW(plainText(std::string(limit - 1, 'a') + "😀", false, "T"), BookParseError);
    // 15,999,998 + 2 units is exactly the limit and still fits.
    EXPECT_NO_THROW(plainText(std::string(limit - 2, 'a') + "😀", false, "T"));
    // Over several paragraphs the units add up.
    const std::string half(limit / 2, 'b');
    // The two halves already make 16,000,000, so the single "c" goes over the limit even if the
    // blank lines between them count for nothing.
    EXPECT_THROW(plainText(half + "\n\n" + half + "\n\nc", false, "T"), BookParseError);
    // The same amount of text in a Markdown heading costs nothing, so the "c" after it still fits.
    EXPECT_NO_THROW(plainText("# " + std::string(limit, 'h') + "\n\nc", true, "T"));
}

// A book gets at most 10,000 chapters: later headings stay heading paragraphs of the last chapter, nothing is lost,
// and a Markdown heading past the cap counts against the budget like the text around it.
TEST(PlainTextBook, ChaptersStopAtTheCapAndLaterHeadingsJoinTheLastChapter) {
    struct Case {
        const char* what;
        std::string text;
        bool markdown;
        std::size_t paragraphs;
    };
    // The expected counts are headings plus texts: 10,002 headings with a paragraph each give
    // 20,004, while the setext headings and the bare "# a" lines have no text between them and
    // give just their own number.
    const std::vector<Case> cases{
        {"Markdown headings, each with a paragraph",
         lines(10'002, [](std::size_t at) { return "# Part " + std::to_string(at) + "\n\nText."; }), true, 20'004},
        {"setext headings", lines(10'002, [](std::size_t at) { return "Part " + std::to_string(at) + "\n===\n"; }),
         true, 10'002},
        {"chapter headings in plain text",
         lines(10'002, [](std::size_t at) { return "Chapter " + std::to_string(at + 1) + "\n\nText.\n"; }), false,
         20'004},
        {"a file of nothing but headings", lines(100'000, [](std::size_t) { return "# a"; }), true, 100'000},
    };
    for (const Case& c : cases) {
        const ParsedBook book = plainText(c.text, c.markdown, "T");
        // Both sizes stop the test on a mismatch, because the indexes below are computed from the
        // expected count.
        ASSERT_EQ(book.chapters.size(), 10'000U) << c.what;
        ASSERT_EQ(book.paragraphs.size(), c.paragraphs) << c.what;
        const BookParagraph& last = book.paragraphs.back();
        // The last heading is either the last paragraph itself, in the texts made of headings
        // alone, or the one right before the closing text.
        const BookParagraph& lastHeading = book.paragraphs[last.isHeading ? c.paragraphs - 1 : c.paragraphs - 2];
        EXPECT_TRUE(lastHeading.isHeading) << c.what;
        // Chapter indexes start at 0, so 9,999 is the ten-thousandth and last chapter.
        EXPECT_EQ(lastHeading.chapterIndex, 9'999) << c.what;
        EXPECT_EQ(last.chapterIndex, 9'999) << c.what;
    }
    // These headings fill the cap without using any of the budget. The next heading does count:
    // 16,000,000 units and the "c" are one too many, while 15,999,999 and the "c" are exactly the
    // limit.
    const std::string capped = lines(10'000, [](std::size_t) { return "# h"; });
    EXPECT_THROW(plainText(capped + "\n# " + std::string(16'000'000, 'h') + "\n\nc", true, "T"), BookParseError);
    EXPECT_NO_THROW(plainText(capped + "\n# " + std::string(15'999'999, 'h') + "\n\nc", true, "T"));
}

// The body begins right after the last front matter paragraph found near the start of the book.
// The walk stops early at a long ordinary paragraph, since that is already the book's own text.
TEST(PlainTextBook, FrontMatterEnd) {
    const std::string ordinary(150, 'o');
    const ParsedBook book = plainText("ISBN 978-5-17-090000-0\n\nСодержание\n\n" + ordinary + "\n\nMore", false, "T");
    EXPECT_EQ(book.bodyStartIndex, 2);
    // Here front matter reaches to the end of the book and no body would be left, so the index
    // falls back to 0. The tables below end their lists with "x" for this reason.
    EXPECT_EQ(plainText("ISBN 1\n\nContents", false, "T").bodyStartIndex, 0);
    // Builds paragraphs without the parser, so a case can set the heading flag freely. The size of
    // the list before each insertion serves as the paragraph's index.
    const auto paragraphsOf = [](const std::vector<std::pair<std::string, bool>>& texts) {
        std::vector<BookParagraph> paragraphs;
        for (const auto& [text, heading] : texts)
            paragraphs.push_back({std::ssize(paragraphs), 0, text, heading, false});
        return paragraphs;
    };
    // The sign, the space and 317 letters make 319 characters but 320 bytes, so this notice counts
    // as front matter only if characters are measured.
    const std::string longNotice = "© " + std::string(317, 'n');
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bool>> paragraphs;
        // How many paragraphs from the start are looked at. With 1, the walk sees "a" and never
        // reaches "Contents".
        std::int64_t scan;
        std::int64_t expected;
    };
    // Short paragraphs and headings are stepped over without being front matter themselves. That
    // is how "Contents" at index 1 gives 2, although the paragraph before it is ordinary.
    const std::vector<Case> cases{
        {"a long ordinary paragraph stops the walk", {{ordinary, false}, {"Contents", false}, {"x", false}}, 20, 0},
        {"a long heading does not", {{ordinary, true}, {"Contents", false}, {"x", false}}, 20, 2},
        {"short paragraphs do not", {{"short", false}, {"Contents", false}, {"x", false}}, 20, 2},
        {"a notice of 320 characters does not count", {{longNotice + "n", false}, {"x", false}}, 20, 0},
        {"a notice of 319 characters counts", {{longNotice, false}, {"x", false}}, 20, 1},
        {"only the scanned paragraphs count", {{"a", false}, {"Contents", false}, {"x", false}}, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(frontMatterEnd(paragraphsOf(c.paragraphs), c.scan), c.expected) << c.what;
}

}  // namespace
}  // namespace tolvex::BookParsers
