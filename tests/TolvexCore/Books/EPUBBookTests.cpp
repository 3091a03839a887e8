// EPUB books assembled in the test: how the package, the spine, the tables of contents and the body start are read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/EPUBBook.hpp"
#include "Books/Formats/EPUBPackage.hpp"
#include "support/BookEPUBInput.hpp"

namespace tolvex {
namespace {

using test::EPUBMembers;

// The error expected whenever the container or the package can't be reached or read. The refusal
// cases and the wrapped-folder test compare against this one value, so a missing container and an
// unreadable package must look the same to the caller.
const BookParseError noPackage = BookParseError::corrupted("Не удалось открыть структуру EPUB (OPF).");

// Nothing is escaped here: `id`, `href` and `rest` land in the XML as given, so a caller passes
// text that is already valid in an attribute. `rest` takes further attributes, such as
// `properties="nav"`. The media type is fixed to XHTML, and tests that need another type, or none,
// write the element by hand.
std::string item(const std::string& id, const std::string& href, const std::string& rest = {}) {
    return R"(<item id=")" + id + R"(" href=")" + href + R"(" media-type="application/xhtml+xml" )" + rest + "/>";
}

// `idref` is written without checking that an item has that id, which lets a case list "ghost" in
// the spine with nothing behind it.
std::string itemref(const std::string& id, const std::string& rest = {}) {
    return R"(<itemref idref=")" + id + R"(" )" + rest + "/>";
}

// A chapter document: a heading and paragraphs.
std::string chapter(const std::string& heading, const std::vector<std::string>& paragraphs = {"Some text."}) {
    // An empty heading leaves the `<h1>` out altogether, giving a document without a title of its
    // own. When there is a heading it becomes a paragraph of the parsed book, so `chapter("A",
    // three)` yields four paragraphs, not three; the start indexes expected below depend on that.
    std::string body = heading.empty() ? "" : "<h1>" + heading + "</h1>";
    for (const std::string& paragraph : paragraphs) body += "<p>" + paragraph + "</p>";
    return test::xhtmlDocument(body);
}

// A book whose container names OEBPS/content.opf, holding `opf` there and then `members`.
std::string epubBook(const std::string& opf, EPUBMembers members) {
    // Both inserts go to the front, so the container, inserted second, ends up first, then the
    // package, then the caller's members. `members` is taken by value, and the caller's own list
    // stays as it was.
    members.insert(members.begin(), {"OEBPS/content.opf", opf});
    members.insert(members.begin(), {"META-INF/container.xml", test::epubContainer("OEBPS/content.opf")});
    return test::epubArchive(members);
}

std::string titleMetadata(const std::string& title) { return "<dc:title>" + title + "</dc:title>"; }

std::vector<std::string> chapterTitles(const ParsedBook& parsed) {
    std::vector<std::string> titles;
    for (const BookChapter& chapter : parsed.chapters) titles.push_back(chapter.title);
    return titles;
}

// Runs `read` and hands back the BookParseError it throws, so that a test can compare the whole
// error and not just its type. Another kind of exception passes through to the test framework.
// When nothing is thrown the failure is recorded first, and the value returned after it only
// satisfies the return type.
BookParseError errorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const BookParseError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return BookParseError::unsupportedFormat();
}

TEST(EPUBResolve, ReferencesBecomeArchivePathsWithinTheArchive) {
    struct Case {
        std::string reference;
        std::string baseDir;
        // No value means that the reference names no archive member: it has no path, points
        // outside the book or climbs above the root.
        std::optional<std::string> path;
    };
    // The rows fix an order of steps. The fragment is cut before decoding, so `a%23b.xhtml` keeps
    // its `#` as part of the name. The scheme check and the `..` steps see decoded text, so
    // `a%3A//b.xhtml` is external and `%2E%2E/x.xhtml` in `A/B` gives `A/x.xhtml`. Decoding is all
    // or nothing: one bad escape, or bytes that aren't UTF-8, leaves the whole path as written, so
    // `bad%zz%20.xhtml` keeps its valid `%20` too.
    const std::vector<Case> cases{
        {"../Text/ch1.xhtml", "OEBPS", "Text/ch1.xhtml"},
        {"ch1.xhtml#part2", "OEBPS", "OEBPS/ch1.xhtml"},
        {"#part2", "OEBPS", std::nullopt},
        {"", "OEBPS", std::nullopt},
        {"http://example.com/ch1.xhtml", "OEBPS", std::nullopt},
        {"a%3A//b.xhtml", "", std::nullopt},
        {"Chapter%201.xhtml", "OEBPS", "OEBPS/Chapter 1.xhtml"},
        {"%D0%93%D0%BB%D0%B0%D0%B2%D0%B0.xhtml", "", "Глава.xhtml"},
        {"a%23b.xhtml", "", "a#b.xhtml"},
        {"100%.xhtml", "", "100%.xhtml"},
        {"bad%zz%20.xhtml", "", "bad%zz%20.xhtml"},
        {"%FF%FE.xhtml", "", "%FF%FE.xhtml"},
        {"../../x.xhtml", "OEBPS/Text", "x.xhtml"},
        {"../../../x.xhtml", "OEBPS/Text", std::nullopt},
        {"%2E%2E/x.xhtml", "A/B", "A/x.xhtml"},
        {"./x.xhtml", "", "x.xhtml"},
        {"sub\\x.xhtml", "OEBPS", "OEBPS/sub/x.xhtml"},
    };
    // The reference and its folder are printed on a mismatch, since the rows have no names.
    for (const Case& c : cases)
        EXPECT_EQ(BookParsers::resolve(c.reference, c.baseDir), c.path) << c.reference << " in " << c.baseDir;
    // The folder comes back without a trailing slash, and empty for a file at the root. That is
    // the form `resolve` takes as its base folder.
    EXPECT_EQ(BookParsers::folderOf("OEBPS/content.opf"), "OEBPS");
    EXPECT_EQ(BookParsers::folderOf("a/b/c.opf"), "a/b");
    EXPECT_EQ(BookParsers::folderOf("content.opf"), "");
}

// Which spine documents are read, and in what order: every chapter here is titled by its heading.
TEST(EPUBBook, ReadsEverySpineDocumentOnceInOrder) {
    struct Case {
        std::string name;
        // Used twice: as the path the container names and as the member the package is stored
        // under. Its folder is the base for the manifest's hrefs.
        std::string opfPath;
        std::string manifest;
        std::string spine;
        // The members besides the container and the package, with full archive paths rather than
        // paths relative to the package.
        EPUBMembers members;
        std::vector<std::string> titles;
    };
    // Some members are decoys. `OEBPS/Text/ch1.xhtml`, titled "wrong", would be read if `..` were
    // dropped, and `OEBPS/http:/x/ch.xhtml` if an external address were joined to the folder like
    // a relative path. In the duplicates case four itemrefs give two chapters, because
    // `CH1.xhtml#x` counts as `ch1.xhtml` once the fragment and the letter case are set aside.
    // Spine entries that lead to no text are skipped without failing the book.
    const std::vector<Case> cases{
        {"an href climbing out of the package folder",
         "OEBPS/content.opf",
         item("c1", "../Text/ch1.xhtml"),
         itemref("c1"),
         {{"Text/ch1.xhtml", chapter("A")}, {"OEBPS/Text/ch1.xhtml", chapter("wrong")}},
         {"A"}},
        {"a package at the root",
         "content.opf",
         item("c1", "ch1.xhtml"),
         itemref("c1"),
         {{"ch1.xhtml", chapter("A")}},
         {"A"}},
        {"fragments, fragment-only and external references",
         "OEBPS/content.opf",
         item("c1", "ch1.xhtml#part2") + item("c2", "#part3") + item("c3", "http://x/ch.xhtml"),
         itemref("c2") + itemref("c3") + itemref("c1"),
         {{"OEBPS/ch1.xhtml", chapter("A")}, {"OEBPS/http:/x/ch.xhtml", chapter("external")}},
         {"A"}},
        {"percent escapes",
         "OEBPS/content.opf",
         item("c1", "Chapter%201.xhtml"),
         itemref("c1"),
         {{"OEBPS/Chapter 1.xhtml", chapter("A")}},
         {"A"}},
        {"a document listed twice, under two ids and in another letter case",
         "OEBPS/content.opf",
         item("c1", "ch1.xhtml") + item("c1b", "CH1.xhtml#x") + item("c2", "ch2.xhtml"),
         itemref("c1") + itemref("c1b") + itemref("c2") + itemref("c1"),
         {{"OEBPS/ch1.xhtml", chapter("A")}, {"OEBPS/ch2.xhtml", chapter("B")}},
         {"A", "B"}},
        {"linear=\"no\" only in that spelling",
         "OEBPS/content.opf",
         item("c1", "a.xhtml") + item("c2", "b.xhtml"),
         itemref("c1", R"(linear="no")") + itemref("c2", R"(linear="No")"),
         {{"OEBPS/a.xhtml", chapter("A")}, {"OEBPS/b.xhtml", chapter("B")}},
         {"B"}},
        {"a document without text, a missing item and a missing member",
         "OEBPS/content.opf",
         item("c1", "empty.xhtml") + item("c2", "gone.xhtml") + item("c3", "b.xhtml"),
         itemref("c1") + itemref("ghost") + itemref("c2") + itemref("c3") + itemref("c2"),
         {{"OEBPS/empty.xhtml", test::xhtmlDocument("<div> </div>")}, {"OEBPS/b.xhtml", chapter("B")}},
         {"B"}},
        {"an item without href and a later item replacing an id",
         "OEBPS/content.opf",
         R"(<item id="c1"/>)" + item("c2", "a.xhtml") + item("c2", "b.xhtml"),
         itemref("c1") + itemref("c2"),
         {{"OEBPS/a.xhtml", chapter("A")}, {"OEBPS/b.xhtml", chapter("B")}},
         {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built here and not with `epubBook`, which puts the package at `OEBPS/content.opf`, while
        // one case needs it at the root.
        EPUBMembers members{{"META-INF/container.xml", test::epubContainer(c.opfPath)},
                            {c.opfPath, test::epubPackageDocument(titleMetadata("T"), c.manifest, c.spine)}};
        members.insert(members.end(), c.members.begin(), c.members.end());
        const ParsedBook parsed = BookParsers::epub(test::epubArchive(members), "Fallback");
        EXPECT_EQ(chapterTitles(parsed), c.titles);
        // Chapter ids must equal positions even when spine entries were skipped, and the paragraph
        // a chapter starts at must point back to that chapter. With "ghost", the empty document
        // and the missing one passed over, chapter "B" still gets id 0.
        for (std::size_t at = 0; at < parsed.chapters.size(); ++at) {
            EXPECT_EQ(parsed.chapters[at].id, static_cast<std::int64_t>(at));
            EXPECT_EQ(parsed.paragraphs[parsed.chapters[at].startParagraph].chapterIndex,
                      static_cast<std::int64_t>(at));
        }
    }
}

TEST(EPUBBook, BuildsChaptersAndParagraphsInReadingOrder) {
    // Each field has a trap: the title has spaces and a line break around it, the first creator is
    // blank and must give way to the second, and of two languages the first one counts.
    const std::string opf =
        test::epubPackageDocument(titleMetadata("  The Sea \n") +
                                      "<dc:creator> </dc:creator><dc:creator>Ann Author</dc:creator>"
                                      "<dc:language>\n en-GB </dc:language><dc:language>fr</dc:language>",
                                  item("c1", "a.xhtml") + item("c2", "b.xhtml"), itemref("c1") + itemref("c2"));
    const ParsedBook parsed = BookParsers::epub(
        epubBook(opf, {{"OEBPS/a.xhtml", chapter("One", {"First.", "Second."})}, {"OEBPS/b.xhtml", chapter("Two")}}),
        "Fallback");
    EXPECT_EQ(parsed.title, "The Sea");
    EXPECT_EQ(parsed.author, "Ann Author");
    EXPECT_EQ(parsed.detectedLanguage, "en-GB");
    // The second chapter starts at 3 because the heading "One" is itself paragraph 0, followed by
    // "First." at 1 and "Second." at 2.
    const std::vector<BookChapter> chapters{{0, "One", 0, false}, {1, "Two", 3, false}};
    EXPECT_EQ(parsed.chapters, chapters);
    // Paragraph ids run through the whole book and don't restart with a chapter; the second value
    // is the chapter's index. The first flag is true for headings only.
    const std::vector<BookParagraph> paragraphs{{0, 0, "One", true, false},
                                                {1, 0, "First.", false, false},
                                                {2, 0, "Second.", false, false},
                                                {3, 1, "Two", true, false},
                                                {4, 1, "Some text.", false, false}};
    EXPECT_EQ(parsed.paragraphs, paragraphs);
}

TEST(EPUBBook, MetadataFallsBackToTheFileNameAndLeavesAnEmptyAuthorOut) {
    // Title and creator are present but hold only white space, which has to count the same as
    // leaving them out.
    const std::string opf = test::epubPackageDocument("<dc:title> </dc:title><dc:creator>\n</dc:creator>",
                                                      item("c1", "a.xhtml"), itemref("c1"));
    const std::string bytes = epubBook(opf, {{"OEBPS/a.xhtml", chapter("One")}});
    // `epub` uses the fallback title exactly as it is handed over. `parse`, below, makes one from
    // the path: `/books/Big_Sea.epub` loses its folder and extension, and the underscore turns
    // into a space.
    const ParsedBook raw = BookParsers::epub(bytes, "Fallback");
    EXPECT_EQ(raw.title, "Fallback");
    EXPECT_FALSE(raw.author.has_value());
    EXPECT_EQ(raw.detectedLanguage, "");
    const ParsedBook finished = BookParsers::parse(bytes, BookFormat::epub, "/books/Big_Sea.epub");
    EXPECT_EQ(finished.title, "Big Sea");
    EXPECT_FALSE(finished.author.has_value());
}

// Which table of contents is read: the navigation document's titled entries, else the NCX's; a document without
// an entry of its own goes on with the chapter before it. Without contents every document is a chapter, titled by
// its heading, else by the section label of its number (the third chapter made gets 3).
TEST(EPUBBook, ChapterTitlesComeFromTheContentsElseTheHeadingElseTheSectionNumber) {
    const std::string manifestBase =
        item("c1", "Text/a.xhtml") + item("c2", "Text/b.xhtml") + item("c3", "Text/c.xhtml");
    const std::string spine = itemref("c1") + itemref("c2") + itemref("c3");
    // The third document has no heading, so without usable contents it can only be titled by its
    // number: "Раздел 3".
    const EPUBMembers chapters{{"OEBPS/Text/a.xhtml", chapter("Head A")},
                               {"OEBPS/Text/b.xhtml", chapter("Head B")},
                               {"OEBPS/Text/c.xhtml", chapter("", {"No heading here."})}};
    // `properties` is a list of words separated by spaces, and `nav` is the second of them here. A
    // test of the whole value against `nav` would miss this item.
    const std::string navItem = item("nav", "Nav/nav.xhtml", R"(properties="scripted nav")");
    // Written by hand because `item` would give it the XHTML media type, and this item is meant to
    // be known as an NCX by its type.
    const std::string ncxItem = R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)";
    // The links are relative to `Nav/`, hence the `../`. Only one chapter should come of them: the
    // second link reaches the same document in another letter case and loses to the first, the
    // link to b.xhtml has no label, and the last is external. The text of b.xhtml and c.xhtml then
    // goes on under "Nav A".
    const std::string labelledNav =
        test::xhtmlDocument(R"(<nav><ol><li><a href="../Text/a.xhtml#s1">Nav A</a></li>)"
                            R"(<li><a href="../Text/A.xhtml">Nav A again</a></li><li><a href="../Text/b.xhtml"></a>)"
                            R"(</li><li><a href="http://x/c.xhtml">External</a></li></ol></nav>)");
    // The only label is a space, so this document offers no titled entry and the NCX is read in
    // its place.
    const std::string unlabelledNav = test::xhtmlDocument(R"(<nav><a href="../Text/a.xhtml"> </a></nav>)");
    // Two of the five points survive. "NCX A" is trimmed, the inner point leads to the same place
    // as its parent and is dropped, and the two points at c.xhtml have no label: one has an empty
    // `<text>` with words after it, the other has bare words and no `navLabel`. So c.xhtml
    // continues "NCX B".
    const std::string ncx =
        R"(<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>)"
        R"(<navPoint><navLabel><text> NCX A </text></navLabel><content src="Text/a.xhtml#x"/>)"
        R"(<navPoint><navLabel><text>NCX A inner</text></navLabel><content src="Text/a.xhtml"/></navPoint>)"
        R"(</navPoint><navPoint><navLabel><text>NCX B</text></navLabel><content src="Text/b.xhtml"/></navPoint>)"
        R"(<navPoint><navLabel><text></text>tail</navLabel><content src="Text/c.xhtml"/></navPoint>)"
        R"(<navPoint>Bare words<content src="Text/c.xhtml"/></navPoint></navMap></ncx>)";
    struct Case {
        std::string name;
        std::string manifest;
        // The files that hold the contents, added to the three chapters; a case may name such a
        // file in the manifest and leave it out here.
        EPUBMembers contents;
        std::vector<std::string> titles;
    };
    // A navigation item whose file is missing lets the NCX be tried, but not a second navigation
    // item. The item `Nav.NCX` carries the XHTML type, so only its extension, in any letter case,
    // tells that it is an NCX. An NCX that declares an entity is not used at all: the book still
    // opens and its chapters are titled as if it had no contents.
    const std::vector<Case> cases{
        {"no table of contents", manifestBase, {}, {"Head A", "Head B", "Раздел 3"}},
        {"a navigation document with labels, and an NCX",
         manifestBase + navItem + ncxItem,
         {{"OEBPS/Nav/nav.xhtml", labelledNav}, {"OEBPS/toc.ncx", ncx}},
         {"Nav A"}},
        {"a navigation document without labels, and an NCX",
         manifestBase + navItem + ncxItem,
         {{"OEBPS/Nav/nav.xhtml", unlabelledNav}, {"OEBPS/toc.ncx", ncx}},
         {"NCX A", "NCX B"}},
        {"a missing navigation document, and an NCX",
         manifestBase + navItem + ncxItem,
         {{"OEBPS/toc.ncx", ncx}},
         {"NCX A", "NCX B"}},
        {"an NCX found by its href alone",
         manifestBase + item("n", "Nav.NCX"),
         {{"OEBPS/Nav.NCX", ncx}},
         {"NCX A", "NCX B"}},
        {"properties naming another word with nav in it",
         manifestBase + item("n", "Nav/nav.xhtml", R"(properties="navx")"),
         {{"OEBPS/Nav/nav.xhtml", labelledNav}},
         {"Head A", "Head B", "Раздел 3"}},
        {"only the first navigation item is tried",
         manifestBase + navItem + item("nav2", "nav2.xhtml", R"(properties="nav")"),
         {{"OEBPS/nav2.xhtml", labelledNav}},
         {"Head A", "Head B", "Раздел 3"}},
        {"an NCX declaring an entity",
         manifestBase + ncxItem,
         {{"OEBPS/toc.ncx", R"(<?xml version="1.0"?><!DOCTYPE ncx [<!ENTITY boom "BOOM">]>)"
                            R"(<ncx><navMap><navPoint><navLabel><text>&boom;</text></navLabel>)"
                            R"(<content src="Text/a.xhtml"/></navPoint></navMap></ncx>)"}},
         {"Head A", "Head B", "Раздел 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because each case adds its own contents files and `chapters` is shared between
        // the cases.
        EPUBMembers members = chapters;
        members.insert(members.end(), c.contents.begin(), c.contents.end());
        const ParsedBook parsed =
            BookParsers::epub(epubBook(test::epubPackageDocument(titleMetadata("T"), c.manifest, spine), members), "F");
        EXPECT_EQ(chapterTitles(parsed), c.titles);
    }
}

// Chapters as "title @start".
std::vector<std::string> epubChapters(const ParsedBook& parsed) {
    std::vector<std::string> all;
    for (const BookChapter& chapter : parsed.chapters)
        all.push_back(chapter.title + " @" + std::to_string(chapter.startParagraph));
    return all;
}

// Makes a flat NCX with the points in the order given, which need not be reading order. Titles and
// sources are not escaped, so a percent sign in a source is seen by the parser just as written.
std::string ncxOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string points;
    for (const auto& [title, source] : entries)
        points +=
            "<navPoint><navLabel><text>" + title + R"(</text></navLabel><content src=")" + source + R"("/></navPoint>)";
    return R"(<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>)" + points +
           "</navMap></ncx>";
}

// The book's own contents make the chapters: entries that point inside a document start theirs at the element
// with that id, in reading order; the text before the first entry is a chapter of its own.
TEST(EPUBBook, ChaptersFollowTheBooksOwnContents) {
    struct Document {
        // Relative to `OEBPS/`; it serves as the manifest href and, with that folder in front, as
        // the member's path.
        std::string file;
        std::string body;
    };
    struct Case {
        std::string name;
        std::vector<Document> documents;
        std::string navigation;  // the navigation document's body, when there is one
        std::string ncx;         // the NCX, when there is one
        std::vector<std::string> chapters;
    };
    // One document with three lists, of which only the one marked `toc` makes chapters. The nested
    // list is flattened, so the part and its chapters stand side by side. If the page list were
    // read too, "2" and "3" would turn up as chapters.
    const std::string nested =
        R"(<nav epub:type="toc"><ol><li><a href="part.xhtml">Part I</a><ol><li><a href="ch1.xhtml">Chapter 1</a>)"
        R"(</li><li><a href="ch1.xhtml#c2">Chapter 2</a></li></ol></li></ol></nav>)"
        R"(<nav epub:type="landmarks"><a epub:type="bodymatter" href="ch1.xhtml">Start</a></nav>)"
        R"(<nav epub:type="page-list"><a href="ch1.xhtml#p2">2</a><a href="ch1.xhtml#p3">3</a></nav>)";
    // Start indexes count paragraphs over the whole book, headings included. In the cover case
    // "Cover" is 0, "Part" 1, "First" 2, "more" 3, "Second" 4 and "Third" 5; the text before the
    // first entry forms a chapter at 0, titled by the heading inside it. The fragment `x%25202` is
    // decoded once and gives the id `x%202`. Where two entries share a place, the one listed first
    // keeps it, and an anchor with no text after it makes no chapter.
    const std::vector<Case> cases{
        {"entries inside one document",
         {{"book.xhtml", R"(<h1 id="c1">One</h1><p>a</p><h2 id="s1">One point one</h2><p>b</p>)"
                         R"(<section id="c2"><h1>Two</h1><p>c</p></section>)"}},
         R"(<nav epub:type="toc"><a href="book.xhtml#c1">One</a><a href="book.xhtml#s1">Section 1.1</a>)"
         R"(<a href="book.xhtml#c2">Two</a></nav>)",
         "",
         {"One @0", "Section 1.1 @2", "Two @4"}},
        {"an NCX pointing into two documents after a cover",
         {{"cover.xhtml", "<p>Cover</p>"},
          {"a.xhtml", R"(<h1>Part</h1><p id="x1">First</p><p>more</p><p id="x%202">Second</p>)"},
          {"b.xhtml", "<p>Third</p>"}},
         "",
         ncxOf({{"First", "a.xhtml#x1"}, {"Second", "a.xhtml#x%25202"}, {"Third", "b.xhtml"}}),
         {"Part @0", "First @2", "Second @4", "Third @5"}},
        {"an NCX with a page list and a list of figures",
         {{"a.xhtml", R"(<p>a</p><p id="page2">b</p><p id="fig1">c</p>)"}},
         "",
         R"(<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap><navPoint>)"
         R"(<navLabel><text>A</text></navLabel><content src="a.xhtml"/></navPoint></navMap><pageList><pageTarget>)"
         R"(<navLabel><text>2</text></navLabel><content src="a.xhtml#page2"/></pageTarget></pageList><navList>)"
         R"(<navTarget><navLabel><text>Figure 1</text></navLabel><content src="a.xhtml#fig1"/></navTarget>)"
         R"(</navList></ncx>)",
         {"A @0"}},
        {"a part and its chapters, with landmarks and a page list",
         {{"part.xhtml", "<h1>Part I</h1>"},
          {"ch1.xhtml", R"(<h2>Chapter 1</h2><p>a <span epub:type="pagebreak" id="p2">2</span>b</p>)"
                        R"(<p>c<span id="p3" epub:type="pagebreak"/></p><h2 id="c2">Chapter 2</h2><p>d</p>)"}},
         nested,
         "",
         {"Part I @0", "Chapter 1 @1", "Chapter 2 @4"}},
        {"contents out of reading order, and two entries for one place",
         {{"a.xhtml", R"(<h1 id="top">A</h1><p>a</p>)"}, {"b.xhtml", "<h1>B</h1><p>b</p>"}},
         R"(<nav epub:type="toc"><a href="b.xhtml">Two</a><a href="a.xhtml">One</a>)"
         R"(<a href="a.xhtml#top">Also one</a></nav>)",
         "",
         {"One @0", "Two @2"}},
        {"a fragment the document lacks, and an anchor after its last text",
         {{"a.xhtml", "<p>a</p><p>more</p>"}, {"b.xhtml", R"(<p>b</p><div id="end"></div>)"}},
         R"(<nav epub:type="toc"><a href="a.xhtml#missing">A</a><a href="b.xhtml">B</a>)"
         R"(<a href="b.xhtml#end">End</a></nav>)",
         "",
         {"A @0", "B @2"}},
        {"an unmarked navigation document gives all its links",
         {{"a.xhtml", "<p>a</p>"}, {"b.xhtml", "<p>b</p>"}},
         R"(<ol><li><a href="a.xhtml">A</a></li><li><a href="b.xhtml">B</a></li></ol>)",
         "",
         {"A @0", "B @1"}},
        {"contents naming documents in the wrong folder, one of two names shared",
         {{"Text/a.xhtml", "<p>a</p>"},
          {"Text/b.xhtml", R"(<p>b</p><h2 id="x">X</h2>)"},
          {"One/c.xhtml", "<p>c</p>"},
          {"Two/c.xhtml", "<p>c again</p>"}},
         R"(<nav epub:type="toc"><a href="a.xhtml">A</a><a href="b.xhtml#x">B x</a><a href="c.xhtml">C</a>)"
         R"(<a href="Two/c.xhtml">Two C</a></nav>)",
         "",
         {"A @0", "B x @2", "Two C @4"}},
        {"contents of which fewer than half land: a chapter for every document",
         {{"a.xhtml", "<p>a</p>"}, {"b.xhtml", "<h1>Head B</h1><p>b</p>"}},
         R"(<nav epub:type="toc"><a href="a.xhtml">A</a><a href="gone1.xhtml">G1</a><a href="gone2.xhtml">G2</a></nav>)",
         "",
         {"A @0", "Head B @1"}},
        {"contents that land nowhere: a chapter for every document",
         {{"a.xhtml", "<h1>Head A</h1><p>a</p>"}, {"b.xhtml", "<p>b</p>"}},
         R"(<nav epub:type="toc"><a href="elsewhere.xhtml">Elsewhere</a></nav>)",
         "",
         {"Head A @0", "Раздел 2 @2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string manifest;
        std::string spine;
        EPUBMembers members;
        // Each document gets an id from its position and goes into manifest and spine together, so
        // the order of the list is the reading order.
        for (std::size_t at = 0; at < c.documents.size(); ++at) {
            const std::string id = "d" + std::to_string(at);
            manifest += item(id, c.documents[at].file);
            spine += itemref(id);
            members.emplace_back("OEBPS/" + c.documents[at].file, test::xhtmlDocument(c.documents[at].body));
        }
        // The navigation document is in the manifest but not in the spine: it supplies entries,
        // and its own text adds no paragraphs that would shift the expected indexes. It lies in
        // the same folder as the package, so its links need no `../`.
        if (!c.navigation.empty()) {
            manifest += item("nav", "nav.xhtml", R"(properties="nav")");
            members.emplace_back("OEBPS/nav.xhtml", test::xhtmlDocument(c.navigation));
        }
        if (!c.ncx.empty()) {
            manifest += R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)";
            members.emplace_back("OEBPS/toc.ncx", c.ncx);
        }
        const std::string bytes = epubBook(test::epubPackageDocument(titleMetadata("T"), manifest, spine), members);
        const ParsedBook parsed = BookParsers::epub(bytes, "F");
        EXPECT_EQ(epubChapters(parsed), c.chapters);
        // No paragraph may belong to a chapter that starts after it. This catches a start moved to
        // an anchor without its paragraphs being reassigned.
        for (const BookParagraph& paragraph : parsed.paragraphs)
            EXPECT_LE(parsed.chapters[static_cast<std::size_t>(paragraph.chapterIndex)].startParagraph, paragraph.id);
        // The same bytes go through `parse` as well, so that finishing the book is checked on each
        // of these chapter layouts; an empty string means that no invariant is broken.
        EXPECT_EQ(test::brokenBookInvariant(
                      BookParsers::parse(bytes, BookFormat::epub, "a.epub", test::SilentLanguageRecognizer())),
                  "");
    }
}

// Only the XHTML and HTML documents of the spine are text, without their page-break markers and whatever their
// document type declares.
TEST(EPUBBook, ReadsOnlyTheTextOfItsSpineDocuments) {
    // Unlike the container, the package and the NCX, a chapter may declare entities and is still
    // read. The markers come in several forms: a span, a div known by its role, an empty `hr`, and
    // a span with markup inside. The one within "Fo…ur" must vanish without leaving a space, or
    // the word would be split.
    const std::string declared =
        R"(<?xml version="1.0"?><!DOCTYPE html [<!ENTITY nbsp "&#160;"> <!ATTLIST p x CDATA "y">]>)"
        R"(<html><body><p>One <span epub:type="pagebreak" id="p5" title="5">5</span>two</p>)"
        R"(<div role="doc-pagebreak" aria-label="6">6</div><hr epub:type="pagebreak" title="7"><p>Three</p>)"
        R"(<p>Fo<span epub:type="pagebreak"><b>8</b></span>ur</p></body></html>)";
    // A real archive with a readable document inside, so "Zipped" would show up among the texts if
    // the reader went into it.
    const std::string innerZip = test::epubArchive({{"inner.xhtml", test::xhtmlDocument("<p>Zipped</p>")}});
    struct Member {
        std::string file;
        // An empty type leaves the attribute out, and then the file's extension decides: `c.xhtml`
        // is read and `d.bin` is not. A type that is given is compared without regard to letter
        // case or to parameters such as `charset`.
        std::string type;
        std::string content;
    };
    const std::vector<Member> spine{
        {"a.xhtml", "application/xhtml+xml", declared},
        {"pic.jpg", "image/jpeg", "\xFF\xD8\xFF\xE0 JFIF picture"},
        {"inner.zip", "application/zip", innerZip},
        {"b.html", "text/html", "<p>Five</p>"},
        {"c.xhtml", "", "<p>Six</p>"},
        {"d.bin", "", "<p>Not a document</p>"},
        {"e.xhtml", "Application/XHTML+XML; charset=utf-8", "<p>Seven</p>"},
        {"f.svg", "image/svg+xml", "<svg><text>Drawn</text></svg><p>Drawn too</p>"},
    };
    std::string manifest;
    std::string itemrefs;
    EPUBMembers members;
    for (std::size_t at = 0; at < spine.size(); ++at) {
        const std::string id = "m" + std::to_string(at);
        // Written out here because `item` always gives the XHTML type, while these members need
        // types of their own or none.
        manifest += R"(<item id=")" + id + R"(" href=")" + spine[at].file + R"(")" +
                    (spine[at].type.empty() ? "" : R"( media-type=")" + spine[at].type + R"(")") + "/>";
        itemrefs += itemref(id);
        members.emplace_back("OEBPS/" + spine[at].file, spine[at].content);
    }
    const ParsedBook parsed =
        BookParsers::epub(epubBook(test::epubPackageDocument(titleMetadata("T"), manifest, itemrefs), members), "F");
    std::vector<std::string> texts;
    for (const BookParagraph& paragraph : parsed.paragraphs) texts.push_back(paragraph.text);
    // Checks the whole list at once, so stray text from the picture, the archive or the drawing
    // fails the test just as a lost paragraph does.
    EXPECT_EQ(texts, (std::vector<std::string>{"One two", "Three", "Four", "Five", "Six", "Seven"}));
    // One chapter for each document that gave text: `a.xhtml`, `b.html`, `c.xhtml` and `e.xhtml`.
    // The other four spine members leave no empty chapters behind.
    EXPECT_EQ(parsed.chapters.size(), 4U);
}

// Where the body starts: the document the book names (unless it is the first), else the first substantial
// document that is no front matter.
TEST(EPUBBook, FindsWhereTheBodyStarts) {
    // With its heading, a chapter made of these takes four paragraphs, so the second such document
    // starts at 4 and the third at 8.
    const std::vector<std::string> three{"One paragraph.", "Another paragraph.", "A third paragraph."};
    // Exactly 200 characters: the sentence with its closing space is 46, and 154 follow. Together
    // with the 18 of "Printed somewhere." the page holds 218, which stays under the 350 named in
    // that case.
    const std::string copyright200 = "© 2020 The Publisher. ISBN 978-0-00-000000-0. " + std::string(154, 'x');
    struct Document {
        std::string file;
        std::string content;
    };
    struct Case {
        std::string name;
        std::vector<Document> documents;
        std::string navigation;  // the navigation document's body, when there is one
        std::string guide;
        // The index of a paragraph in the whole book, not of a document or a chapter.
        std::int64_t bodyStart;
    };
    // The link starts with `../` because this test keeps the navigation document in a folder of
    // its own.
    const std::string landmarks =
        R"(<nav epub:type="landmarks"><a epub:type="bodymatter" href="../d3.xhtml">Start</a></nav>)";
    const std::vector<Case> cases{
        {"landmarks naming the third document",
         {{"d1.xhtml", chapter("A", three)}, {"d2.xhtml", chapter("B", three)}, {"d3.xhtml", chapter("C", three)}},
         landmarks,
         "",
         8},
        {"landmarks naming the first document: the search decides",
         {{"d3.xhtml", chapter("", {"Cover text."})}, {"d1.xhtml", chapter("A", three)}},
         landmarks,
         "",
         1},
        {"landmarks without a label or a link title, in another letter case",
         {{"d1.xhtml", chapter("A", three)}, {"d3.xhtml", chapter("C", three)}},
         R"(<nav><a EPUB:TYPE="BodyMatter" href="../D3.xhtml"></a></nav>)",
         "",
         4},
        {"the guide's first text reference",
         {{"d1.xhtml", chapter("A", three)}, {"d2.xhtml", chapter("B", three)}, {"d3.xhtml", chapter("C", three)}},
         "",
         R"(<guide><reference type="cover" href="d1.xhtml"/><reference type="Text" href="d2.xhtml#x"/>)"
         R"(<reference type="text" href="d3.xhtml"/></guide>)",
         4},
        {"the first of two bodymatter links",
         {{"d1.xhtml", chapter("A", three)}, {"d2.xhtml", chapter("B", three)}, {"d3.xhtml", chapter("C", three)}},
         R"(<a epub:type="bodymatter" href="../d2.xhtml">B</a><a epub:type="bodymatter" href="../d3.xhtml">C</a>)",
         "",
         4},
        {"landmarks before the guide",
         {{"d1.xhtml", chapter("A", three)}, {"d2.xhtml", chapter("B", three)}, {"d3.xhtml", chapter("C", three)}},
         landmarks,
         R"(<guide><reference type="text" href="d2.xhtml"/></guide>)",
         8},
        {"a guide naming a document without text",
         {{"d1.xhtml", chapter("A", three)}, {"d2.xhtml", chapter("B", three)}},
         "",
         R"(<guide><reference type="text" href="none.xhtml"/></guide>)",
         0},
        {"cover, title page and a one-paragraph copyright page",
         {{"cover.xhtml", chapter("", {"The Sea"})},
          {"titlepage.xhtml", chapter("The Sea", three)},
          {"p3.xhtml", chapter("", {copyright200})},
          {"ch1.xhtml", chapter("Chapter 1", three)}},
         "",
         "",
         6},
        {"a two-paragraph copyright page under 350 characters",
         {{"p1.xhtml", chapter("", {copyright200, "Printed somewhere."})}, {"p2.xhtml", chapter("", three)}},
         "",
         "",
         2},
        {"a document titled as front matter and a file named as such",
         {{"a.xhtml", chapter("Contents", three)},
          {"Front.xhtml", chapter("Intro", three)},
          {"b.xhtml", chapter("Story", three)}},
         "",
         "",
         8},
        {"one long paragraph is substantial",
         {{"a.xhtml", chapter("", {"Short."})}, {"b.xhtml", chapter("", {std::string(280, 'y')})}},
         "",
         "",
         1},
        {"only short single-block pages",
         {{"a.xhtml", chapter("", {"One."})}, {"b.xhtml", chapter("", {"Two."})}, {"c.xhtml", chapter("", {"3"})}},
         "",
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string manifest;
        std::string spine;
        EPUBMembers members;
        for (std::size_t at = 0; at < c.documents.size(); ++at) {
            const std::string id = "d" + std::to_string(at);
            manifest += item(id, c.documents[at].file);
            spine += itemref(id);
            members.emplace_back("OEBPS/" + c.documents[at].file, c.documents[at].content);
        }
        if (!c.navigation.empty()) {
            // Kept in a subfolder so that its links must be resolved against its own place and not
            // the package's. It is left out of the spine, so it can't be taken for the first
            // document.
            manifest += item("nav", "nav/nav.xhtml", R"(properties="nav")");
            members.emplace_back("OEBPS/nav/nav.xhtml", test::xhtmlDocument(c.navigation));
        }
        const ParsedBook parsed = BookParsers::epub(
            epubBook(test::epubPackageDocument(titleMetadata("T"), manifest, spine, c.guide), members), "F");
        EXPECT_EQ(parsed.bodyStartIndex, c.bodyStart);
    }
}

// The text budget counts UTF-16 code units block by block: 16,000,000 pass, one more fails.
TEST(EPUBBook, TakesExactlyTheTextBudget) {
    // Eight documents of 999,999 + 999,998 + 3 units make 2,000,000 each and 16,000,000 together,
    // exactly the limit. The second round adds one "ё" to the last document and goes over by a
    // single unit.
    for (const std::int64_t extra : {0, 1}) {
        std::string manifest;
        std::string spine;
        EPUBMembers members;
        for (int at = 0; at < 8; ++at) {
            const std::string id = "c" + std::to_string(at);
            manifest += item(id, id + ".xhtml");
            spine += itemref(id);
            // 999,999 "a" and 999,998 "ж" (one unit each, of one and two bytes), then "ё" and a letter outside
            // the BMP (three units, of six bytes).
            const std::string last = at == 7 && extra == 1 ? "ёё𝄞" : "ё𝄞";
            std::string cyrillic;
            // Appended in a loop because the fill constructor of `std::string` repeats one byte,
            // and this letter takes two. The mix keeps the units of measure apart: counting bytes
            // would pass the limit long before the end, and counting code points would miss one in
            // every document.
            for (int unit = 0; unit < 999'998; ++unit) cyrillic += "ж";
            members.emplace_back("OEBPS/" + id + ".xhtml",
                                 test::xhtmlDocument("<p>" + std::string(999'999, 'a') + "</p><p>" + cyrillic +
                                                     "</p><p>" + last + "</p>"));
        }
        const std::string bytes = epubBook(test::epubPackageDocument(titleMetadata("T"), manifest, spine), members);
        if (extra == 0) {
            // Three paragraphs from each of the eight documents, so nothing was cut off to fit the
            // limit.
            EXPECT_EQ(BookParsers::epub(bytes, "F").paragraphs.size(), 24U);
        } else {
            EXPECT_EQ(errorOf([&] { BookParsers::epub(bytes, "F"); }),
                      BookParseError::tooLarge("Книга слишком большая для Tolvex (больше 16 млн знаков текста)."));
        }
    }
}

TEST(EPUBBook, RefusesABookWithoutAReadablePackage) {
    const std::string opf = test::epubPackageDocument(titleMetadata("T"), item("c1", "a.xhtml"), itemref("c1"));
    const std::string chapterA = chapter("A");
    // Put before a root element to give it a document type with an entity. The entity isn't used
    // anywhere in these cases; declaring it is enough to have the file refused.
    const std::string entityDeclaration = R"(<?xml version="1.0"?><!DOCTYPE p [<!ENTITY e "x">]>)";
    struct Case {
        std::string name;
        EPUBMembers members;
    };
    // In most cases a sound package lies in the archive at its usual place, so the refusal shows
    // that it isn't looked for there when the container fails to lead to it. For the package with
    // an entity, the package's own XML declaration is cut off first, since a document may have
    // only one and it must come at the very start.
    const std::vector<Case> cases{
        {"no container", {{"OEBPS/content.opf", opf}, {"OEBPS/a.xhtml", chapterA}}},
        {"a container without a full path",
         {{"META-INF/container.xml", "<container><rootfiles><rootfile/></rootfiles></container>"},
          {"OEBPS/content.opf", opf}}},
        {"a container naming a missing package",
         {{"META-INF/container.xml", test::epubContainer("OEBPS/missing.opf")}, {"OEBPS/content.opf", opf}}},
        {"a container declaring an entity",
         {{"META-INF/container.xml", entityDeclaration + R"(<container><rootfile full-path="OEBPS/content.opf"/>)"
                                                         "</container>"},
          {"OEBPS/content.opf", opf}}},
        {"a package declaring an entity",
         {{"META-INF/container.xml", test::epubContainer("OEBPS/content.opf")},
          {"OEBPS/content.opf", entityDeclaration + opf.substr(opf.find("?>") + 2)},
          {"OEBPS/a.xhtml", chapterA}}},
        {"not a container at all", {{"META-INF/container.xml", "\x01\x02 binary"}, {"OEBPS/content.opf", opf}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = test::epubArchive(c.members);
        // Both ways in are checked: `parse` must pass the error on unchanged and not turn it into
        // one of its own.
        EXPECT_EQ(errorOf([&] { BookParsers::epub(bytes, "F"); }), noPackage);
        EXPECT_EQ(errorOf([&] { BookParsers::parse(bytes, BookFormat::epub, "f.epub"); }), noPackage);
    }
    // Bytes that aren't an archive fail earlier, while the ZIP structure is being looked for, and
    // so give a different message from a sound archive without a package.
    EXPECT_EQ(errorOf([] { BookParsers::parse("not a zip at all, but long enough", BookFormat::epub, "f.epub"); }),
              BookParseError::corrupted("Не найдена структура ZIP."));
}

// A book zipped with its folder (every member under "book/") is read from that folder, its protection included;
// the archive's own root wins, and two such folders leave the book without a package.
TEST(EPUBBook, ABookZippedWithItsFolderIsReadFromThatFolder) {
    const std::string opf = test::epubPackageDocument(titleMetadata("Wrapped"), item("c1", "a.xhtml"), itemref("c1"));
    // Puts `folder` before every member name, so it must end in a slash or be empty. The paths
    // inside the container and the manifest stay unprefixed, as they would in a book that was
    // zipped together with its folder. The heading names the folder, which shows where the text
    // came from.
    const auto wrapped = [&](const std::string& folder) -> EPUBMembers {
        return {{folder + "META-INF/container.xml", test::epubContainer("OEBPS/content.opf")},
                {folder + "OEBPS/content.opf", opf},
                {folder + "OEBPS/a.xhtml", chapter("In " + folder)}};
    };
    // Takes the first list by value and appends to that copy, so both arguments can be built on
    // the spot.
    const auto joined = [](EPUBMembers members, const EPUBMembers& more) {
        members.insert(members.end(), more.begin(), more.end());
        return members;
    };
    const ParsedBook book = BookParsers::parse(test::epubArchive(wrapped("book/")), BookFormat::epub, "f.epub");
    EXPECT_EQ(book.title, "Wrapped");
    EXPECT_EQ(chapterTitles(book), std::vector<std::string>{"In book/"});
    EXPECT_EQ(chapterTitles(BookParsers::epub(test::epubArchive(wrapped("Book/")), "F")),
              std::vector<std::string>{"In Book/"});
    // Both copies are complete here, and the heading tells which was read. With an empty folder it
    // is "In " and comes back trimmed as "In".
    EXPECT_EQ(chapterTitles(BookParsers::epub(test::epubArchive(joined(wrapped(""), wrapped("book/"))), "F")),
              std::vector<std::string>{"In"});
    // Only one folder level with a name is accepted: `a/b/` is too deep, and `/` gives a folder
    // without a name.
    for (const std::string folder : {"a/b/", "/"})
        EXPECT_EQ(errorOf([&] { BookParsers::epub(test::epubArchive(wrapped(folder)), "F"); }), noPackage) << folder;
    // Neither folder is preferred over the other, so the order of the members can't decide which
    // book is opened.
    EXPECT_EQ(errorOf([&] { BookParsers::epub(test::epubArchive(joined(wrapped("a/"), wrapped("b/"))), "F"); }),
              noPackage);
    // The `URI` is relative to the book's folder, like the other paths in a wrapped book. The
    // encrypted chapter is one the spine uses.
    const std::string drm = R"(<encryption><EncryptionMethod Algorithm="http://www.w3.org/2001/04/xmlenc#aes128-cbc"/>)"
                            R"(<CipherReference URI="OEBPS/a.xhtml"/></encryption>)";
    // The encryption file lies under `book/` as well. If it were looked for only at the archive's
    // root, the book would seem unprotected and be read without an error.
    EXPECT_EQ(errorOf([&] {
                  BookParsers::epub(
                      test::epubArchive(joined(wrapped("book/"), {{"book/META-INF/encryption.xml", drm}})), "F");
              }),
              BookParseError::drmProtected("Книга защищена DRM и не может быть прочитана."));
}

TEST(EPUBBook, TakesTheFirstRootfileWithAFullPath) {
    // The first rootfile has no path and must be stepped over instead of ending the search. `B`
    // stands before `A`, so picking by name order would give the wrong package.
    const std::string container = R"(<container><rootfiles><rootfile/><rootfile full-path="B/b.opf"/>)"
                                  R"(<rootfile full-path="A/a.opf"/></rootfiles></container>)";
    // Both packages are there and both use the href `c.xhtml`, but only `B/c.xhtml` exists. The
    // title shows which package was taken, and the chapter shows that its href was resolved
    // against that package's folder.
    const ParsedBook parsed = BookParsers::epub(
        test::epubArchive(
            {{"META-INF/container.xml", container},
             {"A/a.opf", test::epubPackageDocument(titleMetadata("A"), item("c", "c.xhtml"), itemref("c"))},
             {"B/b.opf", test::epubPackageDocument(titleMetadata("B"), item("c", "c.xhtml"), itemref("c"))},
             {"B/c.xhtml", chapter("In B")}}),
        "F");
    EXPECT_EQ(parsed.title, "B");
    EXPECT_EQ(chapterTitles(parsed), std::vector<std::string>{"In B"});
}

// A finished book comes out of the parse entry; one without any text is refused there.
TEST(EPUBBook, TheParseEntryFinishesTheBook) {
    // The declared language should still be there after finishing, when `parse` has also been
    // handed a language recognizer.
    const std::string opf = test::epubPackageDocument(titleMetadata("T") + "<dc:language>ru</dc:language>",
                                                      item("c1", "a.xhtml"), itemref("c1"));
    const ParsedBook parsed = BookParsers::parse(epubBook(opf, {{"OEBPS/a.xhtml", chapter("Глава", {"Текст."})}}),
                                                 BookFormat::epub, "a.epub", test::SilentLanguageRecognizer());
    EXPECT_EQ(test::brokenBookInvariant(parsed), "");
    EXPECT_EQ(parsed.detectedLanguage, "ru");
    EXPECT_EQ(
        errorOf([&] {
            // Container, package and spine are all in order and only the text is missing, so the
            // error must be the one about empty text and not the one about the package.
            BookParsers::parse(epubBook(opf, {{"OEBPS/a.xhtml", test::xhtmlDocument("")}}), BookFormat::epub, "a.epub");
        }),
        BookParseError::emptyText("В файле не найден читаемый текст."));
}

}  // namespace
}  // namespace tolvex
