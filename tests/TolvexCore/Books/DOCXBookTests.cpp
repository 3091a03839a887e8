/*
 * Builds small word-processing packages in memory and compares the books read from them, mostly as
 * one line of text per chapter and paragraph. The helpers nest: paragraph, style and note builders
 * give XML fragments, documentXML and its siblings wrap them into parts, and package or
 * packageWith zips the parts. BookParsers::docx is called directly to see the plain result with a
 * given fallback title, and BookParsers::parse where the behaviour of the full entry matters, such
 * as refusing an empty book or marking it as truncated. Two checks drive DOCXParserDelegate by
 * hand to see how much text it holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Books/BookNotices.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/DOCXBook.hpp"
#include "Books/Formats/DOCXParserDelegate.hpp"
#include "Settings/SharedData.hpp"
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

// The body goes in as it is, without escaping. Tests use this to place entities and malformed
// tags, and ordinary text must not contain markup characters.
std::string documentXML(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           body + "</w:body></w:document>";
}

// One paragraph of one run, styled when `style` is given.
std::string docxParagraph(const std::string& text, const std::string& style = "") {
    // An empty style writes no properties element at all, so the paragraph has no style rather
    // than one with an empty name.
    const std::string properties = style.empty() ? "" : R"(<w:pPr><w:pStyle w:val=")" + style + R"("/></w:pPr>)";
    return "<w:p>" + properties + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string coreXML(const std::string& inside) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties )"
           R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/">)" +
           inside + "</cp:coreProperties>";
}

// The content-types part is stored and the document deflated, so one package takes the reader
// through both methods. Without core the properties part is missing, not empty.
std::string package(const std::string& document, const std::optional<std::string>& core = std::nullopt) {
    ZipArchive archive{
        .members = {storedMember("[Content_Types].xml", "<Types/>"), deflatedMember("word/document.xml", document)}};
    if (core) archive.members.push_back(deflatedMember("docProps/core.xml", *core));
    return archive.bytes();
}

// A package with further parts ("word/styles.xml", "word/footnotes.xml", …) beside its main document.
std::string packageWith(const std::string& document, const std::vector<std::pair<std::string, std::string>>& parts) {
    ZipArchive archive{.members = {deflatedMember("word/document.xml", document)}};
    for (const auto& [path, content] : parts) archive.members.push_back(deflatedMember(path, content));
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
    // The result text joins the error's kind and message, so a test can check both at once. An
    // exception of another type is not caught and fails the test.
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
    // The line is 8 + 83 = 91 characters long and starts like a chapter, but is expected as plain
    // text: chapter words count only in short lines.
    const std::string chapter91 = "Chapter " + std::string(83, 'x');
    // At 101 characters the styled line stays a heading paragraph but opens no chapter, so the
    // book's one chapter takes the fallback title.
    const std::string title101 = "T" + std::string(100, 'i');
    // Start indices count only the paragraphs kept: in the row with empty paragraphs, "Глава 1" is
    // the fourth one written but gets index 0. Text before the first heading gets no chapter of
    // its own, so "Intro text" leaves the first chapter at 1. A paragraph inside another adds a
    // space where it begins and none where it ends, which gives "Outer innerend". A style counts
    // as a heading if it contains the word, as MyHeadingStyle does, but "Titles" is not "Title".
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
        // Cutting at the closing body tag leaves the last paragraph open. Its text "Cut off he"
        // never reaches a paragraph end, so it is dropped while the two finished paragraphs stay.
        if (docxCase.name.starts_with("a truncated")) document = document.substr(0, document.rfind("</w:body>"));
        const ParsedBook book = BookParsers::docx(package(document), "Fallback");
        EXPECT_EQ(shapeOf(book), docxCase.shape) << docxCase.name;
        // Calling the DOCX parser directly leaves every paragraph of these books unmarked as front
        // matter.
        for (const BookParagraph& paragraph : book.paragraphs) EXPECT_FALSE(paragraph.isFrontMatter);
    }
}

// The namespace is a dummy. The reader goes by the prefixed element names, so the prefix has to be
// w.
std::string stylesXML(const std::string& styles) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w="x">)" + styles + "</w:styles>";
}

// The identifier is what a paragraph's w:pStyle refers to; the name is what the style is called.
// They are set apart because a localized document has identifiers such as Titre1 with English
// names such as "heading 1".
std::string paragraphStyle(const std::string& id, const std::string& name, const std::string& inside = "") {
    return R"(<w:style w:type="paragraph" w:styleId=")" + id + R"("><w:name w:val=")" + name + R"("/>)" + inside +
           "</w:style>";
}

// Levels count from 0 for the topmost heading; 9 stands for body text.
std::string outlineLevel(int level) {
    return R"(<w:pPr><w:outlineLvl w:val=")" + std::to_string(level) + R"("/></w:pPr>)";
}

// An empty string in styles is not the same as an unset one: it leaves the styles part out of the
// package.
struct DOCXStylesCase {
    std::string name;
    std::string body;
    std::string shape;
    std::optional<std::string> styles{};  // the French styles below when unset
};

// Shows which source of a heading wins. The paragraph's own outline level comes before its
// style's, a style's level may come from the style it is based on, and a level outweighs what the
// identifier looks like. Names and identifiers decide where no level is given.
TEST(DOCXBook, HeadingsByOutlineLevelWhateverTheStylesAreCalled) {
    // Chapitre has no level itself and takes 0 from Titre1. HeadingBody sounds like a heading but
    // says 9. Boucle and Anneau are based on each other, so following the chain must stop at a
    // style already seen. Bizarre has a level that is not a number, which counts as none.
    const std::string french = stylesXML(
        paragraphStyle("Normal", "Normal") +
        paragraphStyle("Titre1", "heading 1", R"(<w:basedOn w:val="Normal"/>)" + outlineLevel(0)) +
        paragraphStyle("Chapitre", "Chapitre", R"(<w:basedOn w:val="Titre1"/>)") +
        paragraphStyle("HeadingBody", "Heading Body", outlineLevel(9)) + paragraphStyle("Titre", "Title") +
        paragraphStyle("TM1", "toc 1") + paragraphStyle("Boucle", "Boucle", R"(<w:basedOn w:val="Anneau"/>)") +
        paragraphStyle("Anneau", "Anneau", R"(<w:basedOn w:val="Boucle"/>)") +
        R"(<w:style w:type="paragraph" w:styleId="Bizarre"><w:pPr><w:outlineLvl w:val="x"/></w:pPr></w:style>)");
    // Normal gives no level, so the 1 written in the paragraph alone makes it a heading.
    const std::string ownLevel =
        R"(<w:p><w:pPr><w:pStyle w:val="Normal"/><w:outlineLvl w:val="1"/></w:pPr><w:r><w:t>Own</w:t></w:r></w:p>)";
    // The reverse case: Titre1 would give level 0, but the paragraph's own 9 turns it back into
    // text.
    const std::string bodyLevel =
        R"(<w:p><w:pPr><w:pStyle w:val="Titre1"/><w:outlineLvl w:val="9"/></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>)";
    // A styles part that declares entities is passed over and the book still opens, as if the part
    // were not there; Titre1 then means nothing and "Un" is text. The same declaration in the
    // document or in its notes refuses the whole book.
    const std::vector<DOCXStylesCase> cases{
        {"a French heading style", docxParagraph("Un", "Titre1") + docxParagraph("Texte", "Normal"),
         "# Un @0\nh Un\np Texte\n"},
        {"a style based on a heading style", docxParagraph("Deux", "Chapitre") + docxParagraph("Texte"),
         "# Deux @0\nh Deux\np Texte\n"},
        {"a paragraph's own outline level", ownLevel + bodyLevel, "# Own @0\nh Own\np Body\n"},
        {"a body-text level outweighs a heading identifier", docxParagraph("Plain", "HeadingBody"),
         "# Fallback @0\np Plain\n"},
        {"a style's English name", docxParagraph("Grand titre", "Titre") + docxParagraph("x"),
         "# Grand titre @0\nh Grand titre\np x\n"},
        {"contents by a style's name", docxParagraph("Un ..... 3", "TM1") + docxParagraph("x"), "# Fallback @0\np x\n"},
        {"a loop of based-on styles and a level that is no number",
         docxParagraph("Rond", "Boucle") + docxParagraph("Drôle", "Bizarre"), "# Fallback @0\np Rond\np Drôle\n"},
        {"an unknown style keeps the identifier rule", docxParagraph("English", "Heading2"),
         "# English @0\nh English\n"},
        {"without a styles part a French style is text", docxParagraph("Un", "Titre1"), "# Fallback @0\np Un\n", ""},
        {"a styles part that declares entities is not read", docxParagraph("Un", "Titre1"), "# Fallback @0\np Un\n",
         R"(<?xml version="1.0"?><!DOCTYPE s [<!ENTITY e "x">]>)" +
             stylesXML(paragraphStyle("Titre1", "heading 1", outlineLevel(0)))},
    };
    for (const DOCXStylesCase& c : cases) {
        const std::string styles = c.styles.value_or(french);
        std::vector<std::pair<std::string, std::string>> parts;
        // Leaving the part out, rather than adding it empty, tests a package that has no styles.
        if (!styles.empty()) parts.emplace_back("word/styles.xml", styles);
        EXPECT_EQ(shapeOf(BookParsers::docx(packageWith(documentXML(c.body), parts), "Fallback")), c.shape) << c.name;
    }
}

// A text box inside alternate content: the newer form in the Choice, the older in the Fallback.
std::string alternateContent(const std::string& choices, const std::string& fallback) {
    // The mc, wps and v prefixes are not declared anywhere in the test document, so these rows
    // rely on names being matched with their prefix and not resolved to namespaces.
    return "<w:r><mc:AlternateContent>" + choices + "<mc:Fallback>" + fallback + "</mc:Fallback>" +
           "</mc:AlternateContent></w:r>";
}

std::string choice(const std::string& inside) {
    return R"(<mc:Choice Requires="wps"><w:drawing><wps:txbx>)" + inside + "</wps:txbx></w:drawing></mc:Choice>";
}

std::string textBox(const std::string& text) {
    return "<w:txbxContent><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:txbxContent>";
}

// A writer may store one text box twice, once for newer and once for older readers. Reading both
// forms would repeat its text, so one branch of each alternate content is taken: the first choice,
// or the fallback if there is no choice.
TEST(DOCXBook, ATextBoxIsReadOnce) {
    // The text after the box and the paragraph after that show that the reader leaves the skipped
    // branch again. If skipping went on too long, "end" or "After" would be lost.
    const auto outer = [](const std::string& inside) {
        return "<w:p><w:r><w:t>Outer</w:t></w:r>" + inside + "<w:r><w:t>end</w:t></w:r></w:p>" + docxParagraph("After");
    };
    const std::string vml = "<w:pict><v:textbox>" + textBox("Boxed") + "</v:textbox></w:pict>";
    // In the nested row the inner alternate content ends while the outer one is still open, and
    // the outer fallback must still be skipped, so the state has to be kept per level. In the last
    // row the same elements stand outside alternate content and have no special meaning: both
    // boxes are read.
    const std::vector<DOCXCase> cases{
        {"the choice, not the fallback", outer(alternateContent(choice(textBox("Boxed")), vml)),
         "# Fallback @0\np Outer Boxedend\np After\n"},
        {"the fallback when there is no choice", outer(alternateContent("", vml)),
         "# Fallback @0\np Outer Boxedend\np After\n"},
        {"only the first of two choices",
         outer(alternateContent(choice(textBox("First")) + choice(textBox("Second")), vml)),
         "# Fallback @0\np Outer Firstend\np After\n"},
        {"alternate content inside a choice",
         outer(alternateContent(choice(alternateContent(choice(textBox("Inner")), textBox("Inner again"))), vml)),
         "# Fallback @0\np Outer Innerend\np After\n"},
        {"a choice element outside alternate content is read",
         outer("<w:r><mc:Choice>" + textBox("Loose") + "</mc:Choice><mc:Fallback>" + textBox("too") +
               "</mc:Fallback></w:r>"),
         "# Fallback @0\np Outer Loose tooend\np After\n"},
    };
    for (const DOCXCase& c : cases)
        EXPECT_EQ(shapeOf(BookParsers::docx(package(documentXML(c.body)), "Fallback")), c.shape) << c.name;
}

// The root's name is the kind with an "s": "footnote" gives w:footnotes around w:footnote
// elements.
std::string notesXML(const std::string& kind, const std::string& notes) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><w:)" + kind + R"(s xmlns:w="x">)" + notes + "</w:" + kind + "s>";
}

std::string note(const std::string& kind, const std::string& id, const std::string& paragraphs,
                 const std::string& type = "") {
    // Ordinary notes have no type. The separator and continuation notes do, and the reader must
    // leave those out.
    const std::string typed = type.empty() ? "" : R"( w:type=")" + type + R"(")";
    return "<w:" + kind + typed + R"( w:id=")" + id + R"(">)" + paragraphs + "</w:" + kind + ">";
}

// A paragraph whose text is followed by note references, each "f" or "e" and an id.
std::string referring(const std::string& text, const std::vector<std::string>& references,
                      const std::string& style = "") {
    std::string runs;
    // The first letter picks the kind and the rest is the id, so "f-1" refers to footnote -1 and
    // "e0" to endnote 0. The reference runs come after the text run and hold no text themselves.
    for (const std::string& reference : references)
        runs += "<w:r><w:" + std::string(reference[0] == 'e' ? "endnote" : "footnote") + R"(Reference w:id=")" +
                reference.substr(1) + R"("/></w:r>)";
    const std::string properties = style.empty() ? "" : R"(<w:pPr><w:pStyle w:val=")" + style + R"("/></w:pPr>)";
    return "<w:p>" + properties + "<w:r><w:t>" + text + "</w:t></w:r>" + runs + "</w:p>";
}

struct DOCXNotesCase {
    std::string name;
    std::string body;
    std::string shape;
};

// Footnotes are placed at the end of the chapter that refers to them, in the order of their first
// reference; endnotes come after the last chapter's text. Note paragraphs take indices like any
// others, so they move the start of the chapters that follow.
TEST(DOCXBook, FootnotesFollowTheirChapterAndEndnotesTheText) {
    // Notes -1, 0 and 5 have a type and must never show, even when referred to by id. Note 1
    // starts with its own number mark and a space, neither of which is kept, and has two
    // paragraphs. Note 3 is never referred to and so does not appear. Note 4 holds the same box in
    // a choice and a fallback, which must be read once here as well.
    const std::string footnotes = notesXML(
        "footnote",
        note("footnote", "-1", "<w:p><w:r><w:separator/></w:r></w:p>", "separator") +
            note("footnote", "0", "<w:p><w:r><w:continuationSeparator/></w:r></w:p>", "continuationSeparator") +
            note("footnote", "5", docxParagraph("Continued overleaf"), "continuationNotice") +
            note("footnote", "1",
                 R"(<w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> First note.</w:t>)"
                 R"(</w:r></w:p>)" +
                     docxParagraph("Its second paragraph.")) +
            note("footnote", "2", docxParagraph("Second note.")) +
            note("footnote", "3", docxParagraph("Never referred to.")) +
            note("footnote", "4",
                 docxParagraph("Boxed once.") + "<w:p><w:r><mc:AlternateContent>" + choice(textBox("In the box")) +
                     "<mc:Fallback>" + textBox("In the box") + "</mc:Fallback></mc:AlternateContent>" +
                     "</w:r></w:p>"));
    const std::string endnotes =
        notesXML("endnote", note("endnote", "0", "<w:p><w:r><w:separator/></w:r></w:p>", "separator") +
                                note("endnote", "1", docxParagraph("An endnote.")) +
                                note("endnote", "2", docxParagraph("Another endnote.")));
    // In the first row One, Text and More take 0 to 2 and the notes 3 to 5, so Two starts at 6.
    // Footnote 2 is referred to twice but printed once, before footnote 1, because its reference
    // comes first. Endnote 2 leads endnote 1 for the same reason. The reference to note 5 adds
    // nothing.
    const std::vector<DOCXNotesCase> cases{
        {"footnotes after their chapter in the order referred to, endnotes at the end",
         docxParagraph("One", "Heading1") + referring("Text", {"f2", "e2"}) + referring("More", {"f1", "f2", "e1"}) +
             referring("Two", {"f5"}, "Heading1") + docxParagraph("Last"),
         "# One @0\n# Two @6\nh One\np Text\np More\np Second note.\np First note.\np Its second paragraph.\n"
         "h Two\np Last\np Another endnote.\np An endnote.\n"},
        {"a heading's own footnote follows its chapter",
         docxParagraph("Intro") + referring("One", {"f2"}, "Heading1") + docxParagraph("Text"),
         "# One @1\np Intro\nh One\np Text\np Second note.\n"},
        {"a reference in a paragraph without text of its own", referring("", {"f2"}) + docxParagraph("Text"),
         "# Fallback @0\np Text\np Second note.\n"},
        {"a reference to no note, and a separator's id", referring("Text", {"f9", "f-1", "e0"}),
         "# Fallback @0\np Text\n"},
        {"a note's text box once", referring("Text", {"f4"}), "# Fallback @0\np Text\np Boxed once.\np In the box\n"},
    };
    for (const DOCXNotesCase& c : cases) {
        const std::string bytes =
            packageWith(documentXML(c.body), {{"word/footnotes.xml", footnotes}, {"word/endnotes.xml", endnotes}});
        EXPECT_EQ(shapeOf(BookParsers::docx(bytes, "Fallback")), c.shape) << c.name;
    }
}

// Notes parts are held to the same rules as the main document: declared entities refuse the book,
// and their text is counted in one budget with the document's.
TEST(DOCXBook, NotesShareTheDocumentsGuardsAndBudget) {
    // The same footnote XML is tried as each of the two parts in turn. For the endnotes part its
    // element names do not fit, yet the declaration alone is enough for the refusal.
    const std::string declaring = R"(<?xml version="1.0"?><!DOCTYPE n [<!ENTITY big "Expanded">]>)" +
                                  notesXML("footnote", note("footnote", "1", docxParagraph("&big;")));
    for (const char* part : {"word/footnotes.xml", "word/endnotes.xml"})
        EXPECT_EQ(docxError(packageWith(documentXML(referring("Text", {"f1", "e1"})), {{part, declaring}})),
                  "corrupted: DOCX содержит недопустимые XML-сущности.")
            << part;
    // The document keeps 15,999,998 units; one note of two more fits, a second of one more does not.
    const std::string body = documentXML(docxParagraph(std::string(15'999'998, 'a')));
    // 15,999,998 + 2 makes exactly 16,000,000, which is still allowed. The document has no
    // reference to the note, so the count covers notes that are read, not just those that are
    // shown.
    const std::string fits = notesXML("footnote", note("footnote", "1", docxParagraph("bc")));
    EXPECT_EQ(docxError(packageWith(body, {{"word/footnotes.xml", fits}})), "none");
    // One unit more, 16,000,001 in all, and spread over three parts. A budget kept for each part
    // separately would let this through.
    const std::string over = notesXML("endnote", note("endnote", "1", docxParagraph("d")));
    EXPECT_EQ(docxError(packageWith(body, {{"word/footnotes.xml", fits}, {"word/endnotes.xml", over}})),
              "tooLarge: " + std::string(BookMessages::tooLarge));
}

// One package and whether it counts as cut. The expected shape is checked in both outcomes, since
// a cut book must still give the text before the break.
struct DOCXCutCase {
    std::string name;
    std::string document;
    std::vector<std::pair<std::string, std::string>> parts;
    bool truncated;
    std::string shape;
};

// A document or notes part whose XML breaks off before its end keeps what came before and says the book is cut,
// with the notice the host shows for any cut book; a whole one, and one with only junk after its root, does not.
TEST(DOCXBook, SaysWhenAPartBreaksOffBeforeItsEnd) {
    // The cut rows take pieces of this text by searching for "Two", so that word must occur just
    // once, in the second paragraph.
    const std::string whole = documentXML(docxParagraph("One") + referring("Two", {"f1"}));
    const std::string notes = notesXML("footnote", note("footnote", "1", docxParagraph("A note.")));
    // Cutting two letters into "Two" leaves "Tw" in an open paragraph, which is dropped. Cutting
    // just before that paragraph gives the same book, though no text is lost halfway: the missing
    // end of the root is what marks it as cut. Breaking off the notes part marks the book too,
    // even though the document is whole. Junk after the closed root takes nothing away and does
    // not count.
    const std::vector<DOCXCutCase> cases{
        {"a whole package", whole, {{"word/footnotes.xml", notes}}, false, "# Fallback @0\np One\np Two\np A note.\n"},
        {"the document cut inside a paragraph",
         whole.substr(0, whole.find("Two") + 2),
         {},
         true,
         "# Fallback @0\np One\n"},
        {"the document cut after a paragraph",
         whole.substr(0, whole.find("<w:p><w:r><w:t>Two")),
         {},
         true,
         "# Fallback @0\np One\n"},
        {"a malformed tag in the document",
         documentXML(docxParagraph("One") + "<w:p <w:t>Two</w:p>"),
         {},
         true,
         "# Fallback @0\np One\n"},
        {"the notes part cut",
         whole,
         {{"word/footnotes.xml", notes.substr(0, notes.find("A note."))}},
         true,
         "# Fallback @0\np One\np Two\n"},
        {"junk after the document's root",
         whole + "<junk",
         {{"word/footnotes.xml", notes}},
         false,
         "# Fallback @0\np One\np Two\np A note.\n"},
    };
    const test::SilentLanguageRecognizer recognizer;
    const SharedData shared(SharedData::resourceFile());
    const Localizer english(shared.texts(), UILanguage::en);
    for (const DOCXCutCase& c : cases) {
        // The flag is read from the full entry, while the shape comes from a direct call with the
        // fallback title, so the expected text does not depend on the file name.
        const ParsedBook book =
            BookParsers::parse(packageWith(c.document, c.parts), BookFormat::docx, "b.docx", recognizer);
        EXPECT_EQ(book.isTruncated, c.truncated) << c.name;
        EXPECT_EQ(shapeOf(BookParsers::docx(packageWith(c.document, c.parts), "Fallback")), c.shape) << c.name;
        // There is a notice exactly when the book is cut; a whole book opens without one.
        EXPECT_EQ(BookNotices::opening(book, english).has_value(), c.truncated) << c.name;
    }
    const ParsedBook cut =
        BookParsers::parse(packageWith(whole.substr(0, whole.find("Two")), {}), BookFormat::docx, "b.docx", recognizer);
    // Compares the full wording in Russian, where the loop above only asks whether there is a
    // notice.
    EXPECT_EQ(BookNotices::opening(cut, Localizer(shared.texts(), UILanguage::ru)),
              "Файл книги повреждён, поэтому открыто только его начало. Чтобы прочитать книгу целиком, откройте "
              "неповреждённую копию.");
}

// The properties part is optional and can only improve the metadata: whatever is wrong with it,
// the book opens, with the fallback title and no author where needed.
TEST(DOCXBook, TitleAndAuthorFromTheCoreProperties) {
    struct CoreCase {
        std::string name;
        std::optional<std::string> core;
        std::string title;
        std::optional<std::string> author;
    };
    // Values are trimmed, and a blank creator is passed over for the next one. The end of any
    // child element closes a capture, so the title with an inner element is not used and the
    // following one is. A title that was complete before the XML went wrong is kept, while a
    // creator that is never closed gives no author.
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
        // Stops here on a wrong count, because the next line reads the first chapter. Without
        // headings that chapter bears the book's title.
        ASSERT_EQ(book.chapters.size(), 1U) << coreCase.name;
        EXPECT_EQ(book.chapters[0].title, coreCase.title) << coreCase.name;
    }
    // The reader hands each line over as pieces of its own; the capture takes none once it holds 10,000 units.
    std::string longTitle;
    // 3,000 lines of 11 units make 33,000, well past the limit. 909 lines come to 9,999 units,
    // just short of it, so one more piece is still taken.
    for (int line = 0; line < 3'000; ++line) longTitle += "tttttttttt\n";
    const ParsedBook book = BookParsers::docx(
        package(documentXML(docxParagraph("x")), coreXML("<dc:title>" + longTitle + "</dc:title>")), "");
    // The limit is checked before a piece is added, not inside it, so the title may pass 10,000 by
    // part of a line, and a line end at its close may be trimmed. The empty fallback shows that
    // the length comes from the properties.
    EXPECT_GE(book.title.size(), 9'999U);
    EXPECT_LE(book.title.size(), 10'011U);
}

// Each refusal has its own message: no document part, declared entities, or no archive at all. A
// document that is merely empty is not refused by the DOCX parser itself but by the entry above
// it.
TEST(DOCXBook, RefusedPackages) {
    const std::string noText = "corrupted: Не найден текст внутри DOCX.";
    const std::string entities = "corrupted: DOCX содержит недопустимые XML-сущности.";
    const std::string declaring = R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY big "Expanded text">]>)"
                                  R"(<w:document><w:body><w:p><w:r><w:t>&big;</w:t></w:r></w:p></w:body></w:document>)";
    EXPECT_EQ(docxError(ZipArchive{.members = {storedMember("word/other.xml", "<x/>")}}.bytes()), noText);
    // A sound properties part does not rescue a document that declares entities.
    EXPECT_EQ(docxError(package(declaring, coreXML("<dc:title>T</dc:title>"))), entities);
    // At 34 bytes the text is longer than the 22 of an end record, so the failure is the missing
    // structure and not the length. The archive's own error comes through unchanged.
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
    // Each unit is written low byte first: "Г", U+0413, becomes 13 04. Letters outside the BMP are
    // already two units here and need no extra care.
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
    // In UTF-16 every ASCII letter has a zero byte beside it, so a search of the raw bytes for the
    // declaration would miss it. It must be refused here just as in UTF-8.
    const std::string declaring = declared + R"(<!DOCTYPE w:document [<!ENTITY e "x">]><w:document/>)";
    EXPECT_EQ(docxError(package(utf16Document(declaring))), "corrupted: DOCX содержит недопустимые XML-сущности.");
}

TEST(DOCXBook, TheBudgetCountsKeptUtf16Units) {
    const std::string tooLarge = "tooLarge: " + std::string(BookMessages::tooLarge);
    // Two paragraphs: 8,000,000 units, then 7,999,998 with a letter outside the BMP (two units).
    const std::string first(8'000'000, 'a');
    const std::string second = std::string(7'999'998 - 2, 'b') + "\U0001F600";
    // The two kept texts make 15,999,998 units. The four spaces around the second would bring them
    // to 16,000,002, past the limit, if they were counted before trimming. The blank third
    // paragraph is neither counted nor kept, hence two paragraphs.
    const std::string exact =
        documentXML(docxParagraph(first) + docxParagraph("  " + second + "  ") + docxParagraph(" "));
    const ParsedBook book = BookParsers::docx(package(exact), "F");
    EXPECT_EQ(book.paragraphs.size(), 2U);
    // The three texts come to 8,000,000 + 7,999,999 + 10 = 16,000,009 units. The book is refused
    // as a whole instead of being returned shortened.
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
    // No error here, although far more than the budget was read: the paragraph never ended, so it
    // was neither counted nor kept.
    EXPECT_EQ(shapeOf(book), "# F @0\np Before\n");

    // Called by hand, without an XML reader, so that the held text can be looked at between calls.
    // Text is taken only inside w:t within w:p, so both must be started first.
    BookParsers::DOCXParserDelegate receiver;
    const BookParsers::XMLAttributes none(std::array<const char*, 1>{nullptr}.data());
    receiver.elementStarted("w:p", none);
    receiver.elementStarted("w:t", none);
    const std::string piece(1'000'000, 'u');
    // 20 pieces of 1,000,000 units are offered. The receiver has to stop storing at the budget
    // while the paragraph is still open, since its size would otherwise be known only after all of
    // it was in memory.
    for (int pieces = 0; pieces < 20; ++pieces) receiver.charactersFound(piece);
    EXPECT_LE(receiver.heldUnits(), 16'000'000);
    // White space past the budget is withheld: it may yet be trailing, and trailing space is not kept.
    BookParsers::DOCXParserDelegate spaces;
    spaces.elementStarted("w:p", none);
    spaces.elementStarted("w:t", none);
    spaces.charactersFound(std::string(15'999'999, 'x'));
    spaces.charactersFound(std::string(5'000'000, ' '));
    // One unit of room was left after 15,999,999 letters, so one space is held and the other
    // 4,999,999 are not.
    EXPECT_EQ(spaces.heldUnits(), 16'000'000);
    spaces.elementEnded("w:t");
    // The withheld white space turns out to be trailing, so the paragraph fits after all. Counting
    // it as overflow when it arrived would have refused a book that is within the budget.
    EXPECT_EQ(spaces.elementEnded("w:p"), BookParsers::XMLNext::goOn);
    EXPECT_FALSE(spaces.overBudget());
    ASSERT_EQ(spaces.blocks().size(), 1U);
    // The one space that was held is trimmed as well.
    EXPECT_EQ(spaces.blocks()[0].text.size(), 15'999'999U);
}

TEST(DOCXBook, DeepNestingAndManyAttributesEndInTime) {
    std::string nested;
    // Handling each level by a recursive call could use up the stack at 100,000 levels, and work
    // that grows with the depth at each tag would take very long. The inner paragraphs add only
    // white space, so the outermost gives a single paragraph, "deep".
    for (int level = 0; level < 100'000; ++level) nested += "<w:p>";
    nested += "<w:r><w:t>deep</w:t></w:r>";
    for (int level = 0; level < 100'000; ++level) nested += "</w:p>";
    EXPECT_EQ(shapeOf(BookParsers::docx(package(documentXML(nested)), "F")), "# F @0\np deep\n");

    std::string attributes = "<w:p><w:pPr><w:pStyle";
    // The names all differ because XML does not allow an attribute twice in one element. The value
    // that matters comes last, after a million others, and must still be found. No time is
    // measured: a slow reader shows by the test not ending.
    for (int index = 0; index < 1'000'000; ++index) attributes += " a" + std::to_string(index) + "=\"\"";
    attributes += R"( w:val="Heading1"/></w:pPr><w:r><w:t>Styled</w:t></w:r></w:p>)";
    EXPECT_EQ(shapeOf(BookParsers::docx(package(documentXML(attributes)), "F")), "# Styled @0\nh Styled\n");
}

TEST(DOCXBook, ThroughTheEntry) {
    const test::SilentLanguageRecognizer recognizer;
    // The heading about the author and the ISBN line come before the first real chapter, so the
    // body is expected to start at index 2, while both chapters stay in the list.
    const std::string body = docxParagraph("Об авторе", "Heading1") + docxParagraph("ISBN 978-5-00000-000-0") +
                             docxParagraph("Глава 1") + docxParagraph(std::string(400, 'a') + ".");
    // The creator is blank, so there is no author, and with no title in the properties the file
    // name serves: the folder and extension go and the underscore becomes a space, giving "My
    // Notes".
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
