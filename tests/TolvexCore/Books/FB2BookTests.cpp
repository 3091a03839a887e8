/*
 * Builds FB2 documents as strings, plain, zipped or in other encodings, and checks the book or the
 * error the parser makes of them. Most cases are table rows: the parsed book is flattened by
 * fb2Outline into lines of text and compared with the expected lines, so one comparison covers
 * title, author, language, chapters and paragraphs. The tables of structure call BookParsers::fb2
 * with a fallback title, while the tests of truncation, notices and finishing go through
 * BookParsers::parse, which takes a file name and a language recognizer. Each test builds its own
 * input, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Books/BookNotices.hpp"
#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "Books/Formats/FB2TextBuffer.hpp"
#include "Settings/SharedData.hpp"
#include "Text/Utf16.hpp"
#include "support/BookPlainInput.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex {
namespace {

using test::storedMember;
using test::ZipArchive;

// An FB2 document with the given title-info content and body content; `after` follows the body.
std::string fb2Document(const std::string& titleInfo, const std::string& body, const std::string& after = "") {
    // The parts are inserted as raw markup, which lets a case pass broken XML or undeclared
    // entities. Since `after` lands inside the root element, it can hold further bodies such as
    // notes. The l prefix is bound here for the l:href links.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
           "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>" +
           titleInfo + "</title-info></description><body>" + body + "</body>" + after + "</FictionBook>";
}

// Member order is kept, which matters to the case where the book comes second in the archive. An
// empty list gives an archive without members.
std::string fb2Archive(std::vector<test::ZipMember> members) {
    return ZipArchive{.members = std::move(members)}.bytes();
}

// The book as lines: "title|author|language|body start", then "== title @start" per chapter and
// "chapter: text" per paragraph, "#" after the chapter for a heading.
std::vector<std::string> fb2Outline(const ParsedBook& book) {
    // An absent author prints as (none), which tells it from an empty one. An empty language
    // leaves two bars side by side, as in "Книга|(none)||0".
    std::vector<std::string> lines{book.title + "|" + book.author.value_or("(none)") + "|" + book.detectedLanguage +
                                   "|" + std::to_string(book.bodyStartIndex)};
    // Chapters are listed before all paragraphs, so only the @ number shows where one opens: "==
    // Вторая @2" means that the third paragraph is its first.
    for (const BookChapter& chapter : book.chapters)
        lines.push_back("== " + chapter.title + " @" + std::to_string(chapter.startParagraph));
    // The number is the paragraph's zero-based chapter index, so "1#: Вторая" is a heading in the
    // second chapter.
    for (const BookParagraph& paragraph : book.paragraphs)
        lines.push_back(std::to_string(paragraph.chapterIndex) + (paragraph.isHeading ? "#" : "") + ": " +
                        paragraph.text);
    return lines;
}

// A case fills either outline or error. When an error is expected the parser throws and no outline
// is compared; when error stays empty, any BookParseError fails the case.
struct FB2Case {
    std::string name;
    std::string data;
    std::vector<std::string> outline{};
    std::optional<BookParseError> error{};
};

// Comparing text instead of the error objects makes a mismatch readable and lets an unexpected
// error be set against the words "no error".
std::string fb2ErrorText(const BookParseError& error) {
    return std::string(kindName(error.kind())) + ": " + error.errorDescription();
}

// The document as UTF-16, little-endian, after a byte-order mark.
std::string utf16LittleEndian(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    // Goes unit by unit, so a character outside the basic plane is written as its two surrogates
    // in order.
    for (const char16_t unit : text::toUtf16(utf8)) {
        // The low byte goes first, matching the FF FE mark: П, U+041F, becomes 1F 04.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

BookParseError fb2Corrupted(std::string_view message) { return BookParseError::corrupted(std::string(message)); }

// Запасное in the expected lines is the fallback title that the test passes in. It stands for a
// missing book title, and it also names the single chapter of a book with text but no chapter
// title. A book with no paragraphs gets no chapter at all.
std::vector<FB2Case> fb2Cases() {
    const std::string plain = fb2Document("<book-title>Книга</book-title><lang>ru</lang>",
                                          "<section><title><p>Глава</p></title><p>Текст</p></section>");
    const std::vector<std::string> plainOutline{"Книга|(none)|ru|0", "== Глава @0", "0#: Глава", "0: Текст"};
    // A valid book in its own right, so if the wrong member were picked the outline would show its
    // text instead of failing vaguely.
    const std::string readme = fb2Document("", "<p>Из readme</p>");
    // A chapter runs until the next title that opens one, not until its section closes: Третий, in
    // an untitled section after Вторая, still belongs to chapter 1. Text before the first such
    // title counts in chapter 0 without adding a fallback chapter, hence "== Г @1" beside a
    // paragraph 0 of the same chapter. When the XML breaks, the paragraph being read is dropped
    // whole: &FBVersion; inside the second one leaves only the heading and Первый. Entity
    // declarations are refused outright, zipped or not.
    return {
        {"plain", plain, plainOutline},
        {"zipped, the member ending in .FB2 after another",
         fb2Archive({storedMember("readme.txt", readme), storedMember("dir/book.FB2", plain)}), plainOutline},
        {"zipped, the only member whatever its name",
         fb2Archive({storedMember("readme.txt", readme)}),
         {"Запасное|(none)||0", "== Запасное @0", "0: Из readme"}},
        {"zipped deflated", fb2Archive({test::deflatedMember("b.fb2", plain)}), plainOutline},
        {"an archive in the archive is not opened",
         fb2Archive({storedMember("inner.fb2", fb2Archive({storedMember("b.fb2", plain)}))}),
         {"Запасное|(none)||0"}},
        {"P and K alone are too short for an archive", "PK<", {"Запасное|(none)||0"}},
        {"an archive without members", fb2Archive({}), {}, fb2Corrupted(BookParsers::FB2Messages::noBookInArchive)},
        {"an archive whose member cannot be read",
         fb2Archive({[&] {
             test::ZipMember member = storedMember("b.fb2", plain);
             // Changed after the member is built, so the archive itself still opens and only this
             // member is unreadable. That gives the no-book error, whereas a broken archive keeps
             // its own error in the next case.
             member.method = 99;
             return member;
         }()}),
         {},
         fb2Corrupted(BookParsers::FB2Messages::noBookInArchive)},
        {"an unreadable archive keeps the archive's error",
         "PK\x03\x04 broken",
         {},
         fb2Corrupted(BookZipMessages::damaged)},
        {"notes bodies in any case, and a body inside the body, are read as notes: their section titles open no "
         "chapter",
         fb2Document("",
                     "<section><title><p>Один</p></title><p>Текст</p><body><title><p>Вложенное</p></title>"
                     "<p>да</p></body></section>",
                     "<body name=\"NoTeS\"><section><title><p>1</p></title><p>Сноска</p></section></body>"
                     "<body name=\"notes\"><p>ещё</p></body>"),
         {"Запасное|(none)||0", "== Один @0", "0#: Один", "0: Текст", "0#: Вложенное", "0: да", "0#: 1", "0: Сноска",
          "0: ещё"}},
        {"a later body without a notes name is read again",
         fb2Document("", "<p>Первая</p>", "<body name=\"notes\"><p>сноска</p></body><body><p>Вторая</p></body>"),
         {"Запасное|(none)||0", "== Запасное @0", "0: Первая", "0: сноска", "0: Вторая"}},
        {"the paragraphs of a title make one heading",
         fb2Document("", "<section><title><p>Часть первая</p><p>Глава 1</p></title><p>Начало</p></section>"),
         {"Запасное|(none)||0", "== Часть первая Глава 1 @0", "0#: Часть первая Глава 1", "0: Начало"}},
        {"the body's own title opens a chapter, a section without one goes on in it",
         fb2Document("<book-title>Т</book-title>",
                     "<title><p>Заглавие</p></title><section><p>Первый</p></section>"
                     "<section><title><p>Вторая</p></title><section><p>Второй</p></section></section>"
                     "<section><p>Третий</p></section>"),
         {"Т|(none)||0", "== Заглавие @0", "== Вторая @2", "0#: Заглавие", "0: Первый", "1#: Вторая", "1: Второй",
          "1: Третий"}},
        {"a subtitle is a heading that opens no chapter, a poem's title does",
         fb2Document("",
                     "<section><title><p>Глава</p></title><subtitle>* * *</subtitle><poem><title><p>Стих</p>"
                     "</title><stanza><v>Строка один</v><v>Строка два</v></stanza></poem></section>"),
         {"Запасное|(none)||0", "== Глава @0", "== Стих @2", "0#: Глава", "0#: * * *", "1#: Стих", "1: Строка один",
          "1: Строка два"}},
        {"authors: first and last name; a nickname only gives none; only title-info counts",
         fb2Document("<author><nickname>ник</nickname></author><author><first-name>Лев</first-name><middle-name>"
                     "Николаевич</middle-name><last-name>Толстой</last-name></author><author><first-name>Другой"
                     "</first-name></author>",
                     "<p>x</p>"),
         {"Запасное|Лев Толстой||0", "== Запасное @0", "0: x"}},
        {"an author from the document-info block is never read",
         "<FictionBook><description><title-info><book-title>Т</book-title></title-info><document-info><author>"
         "<first-name>Автор</first-name><last-name>Файла</last-name></author></document-info></description>"
         "<body><p>x</p></body></FictionBook>",
         {"Т|(none)||0", "== Т @0", "0: x"}},
        {"an author with a last name only",
         fb2Document("<author><last-name> Гоголь </last-name></author>", "<p>x</p>"),
         {"Запасное|Гоголь||0", "== Запасное @0", "0: x"}},
        {"the first non-empty book title and language count, as written",
         fb2Document("<book-title> </book-title><book-title>  Война\n и   мир </book-title><book-title>Другая"
                     "</book-title><lang> RU </lang><lang>en</lang>",
                     "<p>x</p>"),
         {"Война и мир|(none)|RU|0", "== Война и мир @0", "0: x"}},
        {"white space runs become single spaces",
         fb2Document("", "<p>  один\t\tдва\n\r\n три\xC2\xA0\xE2\x80\x83четыре  </p><p> \n\t</p>"),
         {"Запасное|(none)||0", "== Запасное @0", "0: один два три четыре"}},
        {"links and emphasis stay in their paragraph, prefixed and upper-case names count",
         fb2Document("",
                     "<fb:P xmlns:fb=\"x\">Это <emphasis>важный</emphasis> <a l:href=\"#n1\">[1]</a> текст"
                     "</fb:P><SECTION><TITLE><P>Г</P></TITLE></SECTION>"),
         {"Запасное|(none)||0", "== Г @1", "0: Это важный [1] текст", "0#: Г"}},
        {"a citation's paragraphs and its author are their own, loose text is not kept",
         fb2Document("",
                     "<section><epigraph><p>Эпиграф</p><text-author>Кто-то</text-author></epigraph><cite><p>"
                     "Цитата</p>хвост<text-author>Автор</text-author></cite><table><tr><td>ячейка</td></tr>"
                     "</table><p>После</p></section>"),
         {"Запасное|(none)||0", "== Запасное @0", "0: Эпиграф", "0: Кто-то", "0: Цитата", "0: Автор", "0: ячейка",
          "0: После"}},
        {"references are resolved",
         fb2Document("", "<p>a &lt; b &amp; &#1046;&#x416;</p>"),
         {"Запасное|(none)||0", "== Запасное @0", "0: a < b & ЖЖ"}},
        {"malformed XML keeps what came before the break",
         fb2Document("",
                     "<section><title><p>Глава</p></title><p>Первый</p><p>Второй &FBVersion; дальше</p>"
                     "<p>Третий</p></section>"),
         {"Запасное|(none)||0", "== Глава @0", "0#: Глава", "0: Первый"}},
        {"a body start after the short front matter",
         fb2Document("",
                     "<section><title><p>Посвящение</p></title></section><section><title><p>Глава</p></title>"
                     "<p>Один</p><p>Два</p></section>"),
         {"Запасное|(none)||1", "== Посвящение @0", "== Глава @1", "0#: Посвящение", "1#: Глава", "1: Один", "1: Два"}},
        {"a document with no body text gives no paragraphs",
         fb2Document("<book-title>Пусто</book-title>", ""),
         {"Пусто|(none)||0"}},
        {"a document declaring entities is refused",
         "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY v \"1.0\">]>" + fb2Document("", "<p>&v;</p>"),
         {},
         fb2Corrupted(BookParsers::FB2Messages::entities)},
        {"zipped and declaring entities",
         fb2Archive({storedMember("b.fb2",
                                  "<!DOCTYPE b [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><b><p>&b;</p>"
                                  "</b>")}),
         {},
         fb2Corrupted(BookParsers::FB2Messages::entities)},
        {"UTF-16 after a byte-order mark",
         utf16LittleEndian("<?xml version=\"1.0\" encoding=\"utf-16\"?><FictionBook><body><p>Привет</p></body>"
                           "</FictionBook>"),
         {"Запасное|(none)||0", "== Запасное @0", "0: Привет"}},
        {"windows-1251 with its declaration",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><FictionBook><body><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>"
         "</body></FictionBook>",
         {"Запасное|(none)||0", "== Запасное @0", "0: Привет"}},
        {"KOI8-R with its declaration, zipped",
         fb2Archive({storedMember("b.fb2",
                                  "<?xml version=\"1.0\" encoding=\"koi8-r\"?><FictionBook><body><p>"
                                  "\xF0\xD2\xC9\xD7\xC5\xD4</p></body></FictionBook>")}),
         {"Запасное|(none)||0", "== Запасное @0", "0: Привет"}},
    };
}

TEST(FB2Book, ReadsTitleInfoChaptersAndParagraphsAsWritten) {
    for (const FB2Case& c : fb2Cases()) {
        // The try sits inside the loop so that a BookParseError in one case is checked there and
        // the remaining cases still run.
        try {
            const ParsedBook book = BookParsers::fb2(c.data, "Запасное");
            // Reached only when nothing was thrown, so a case that expects an error fails here.
            EXPECT_FALSE(c.error) << c.name;
            EXPECT_EQ(fb2Outline(book), c.outline) << c.name;
        } catch (const BookParseError& error) {
            // Serves both kinds of case: the expected error must match in kind and message, and an
            // error nobody expected is printed against "no error".
            EXPECT_EQ(fb2ErrorText(error), c.error ? fb2ErrorText(*c.error) : "no error") << c.name;
        }
    }
}

TEST(FB2Book, KeepsNotesTableRowsAndCitationAuthors) {
    // The notes body opens a chapter through its own title, at paragraph 2 because Глава and
    // Текст[1] are 0 and 1, while the titles 1 and 2 of its sections stay headings inside it.
    // Cells of a row are joined by one space, giving "Имя Год", but markup inside a cell adds
    // none: an emphasised Пуш followed by кин reads Пушкин.
    const std::vector<FB2Case> cases{
        {"the notes body is a chapter after the text, each note's number a heading in it",
         fb2Document("",
                     "<section><title><p>Глава</p></title><p>Текст<a l:href=\"#n1\" type=\"note\">[1]</a></p>"
                     "</section>",
                     "<body name=\"notes\"><title><p>Примечания</p></title><section id=\"n1\"><title><p>1</p>"
                     "</title><p>Пояснение</p><p>Второй абзац</p></section><section id=\"n2\"><title><p>2</p>"
                     "</title><p>Ещё</p></section></body>"),
         {"Запасное|(none)||0", "== Глава @0", "== Примечания @2", "0#: Глава", "0: Текст[1]", "1#: Примечания",
          "1#: 1", "1: Пояснение", "1: Второй абзац", "1#: 2", "1: Ещё"}},
        {"a table row is a paragraph of its cells",
         fb2Document("",
                     "<table><tr><th>Имя</th><th>Год</th></tr><tr><td><emphasis>Пуш</emphasis>кин</td><td>1799"
                     "</td></tr></table><p>После</p>"),
         {"Запасное|(none)||0", "== Запасное @0", "0: Имя Год", "0: Пушкин 1799", "0: После"}},
        {"the authors of a poem and of an epigraph",
         fb2Document("",
                     "<section><epigraph><p>Слова</p><text-author>Кто сказал</text-author></epigraph><poem>"
                     "<stanza><v>Строка</v></stanza><text-author>Поэт</text-author></poem></section>"),
         {"Запасное|(none)||0", "== Запасное @0", "0: Слова", "0: Кто сказал", "0: Строка", "0: Поэт"}},
    };
    // No case here expects an error, so nothing is caught: an exception ends the test and the
    // remaining cases do not run.
    for (const FB2Case& c : cases) EXPECT_EQ(fb2Outline(BookParsers::fb2(c.data, "Запасное")), c.outline) << c.name;
}

struct FB2TruncationCase {
    std::string name;
    std::string data;
    // Whether the XML stopped before the root element was closed. Losing text is not required: the
    // cut after a complete paragraph counts as well.
    bool truncated;
    // The paragraphs that must survive, which are those closed before the break.
    std::vector<std::string> texts;
};

// A book whose XML breaks before its end says so; a whole book, and one with only junk after its root, does not.
TEST(FB2Book, SaysWhenTheDocumentBreaksOffBeforeItsEnd) {
    // Cyrillic letters take two bytes in UTF-8 and the cuts below are byte offsets. Adding 2 to
    // the position of Два therefore keeps exactly the letter Д, and the unfinished paragraph must
    // not appear.
    const std::string whole = fb2Document("", "<p>Один</p><p>Два</p>");
    // The third case cuts between paragraphs, so only the closing tags of body and root are lost,
    // yet the book is still truncated. In the last one the root is already closed, so the XML
    // error after it must not set the flag.
    const std::vector<FB2TruncationCase> cases{
        {"a whole book", whole, false, {"Один", "Два"}},
        {"cut inside a paragraph", whole.substr(0, whole.find("Два") + 2), true, {"Один"}},
        {"cut after a paragraph, zipped",
         fb2Archive({storedMember("b.fb2", whole.substr(0, whole.find("<p>Два")))}),
         true,
         {"Один"}},
        {"an entity nobody declared", fb2Document("", "<p>Один</p><p>Два &FBVersion;</p>"), true, {"Один"}},
        {"junk after the root element", whole + "<junk", false, {"Один", "Два"}},
    };
    const test::SilentLanguageRecognizer recognizer;
    for (const FB2TruncationCase& c : cases) {
        const ParsedBook book = BookParsers::parse(c.data, BookFormat::fb2, "b.fb2", recognizer);
        EXPECT_EQ(book.isTruncated, c.truncated) << c.name;
        std::vector<std::string> texts;
        // Only the texts are compared; the outline of chapters and headings is covered by the
        // tables above.
        for (const BookParagraph& paragraph : book.paragraphs) texts.push_back(paragraph.text);
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

// The host shows the notice of a truncated book in the interface language, and none for a whole one.
TEST(FB2Book, ATruncatedBookHasANoticeInTheInterfaceLanguage) {
    const std::string whole = fb2Document("", "<p>Один</p><p>Два</p>");
    const test::SilentLanguageRecognizer recognizer;
    // The cut falls right after the second opening p tag, so Один is the only text left and the
    // book counts as truncated.
    const ParsedBook cut = BookParsers::parse(whole.substr(0, whole.find("Два")), BookFormat::fb2, "b.fb2", recognizer);
    const ParsedBook complete = BookParsers::parse(whole, BookFormat::fb2, "b.fb2", recognizer);
    // The notices come from the shared resource file, so rewording one there means changing the
    // sentences expected here.
    const SharedData shared(SharedData::resourceFile());
    const Localizer english(shared.texts(), UILanguage::en);
    EXPECT_EQ(BookNotices::opening(cut, english),
              "This book file is damaged, so only its beginning is open. To read the whole book, open an undamaged "
              "copy.");
    // The same book with another Localizer: the notice follows the interface language and not the
    // language of the book, whose text is Russian in both checks.
    EXPECT_EQ(BookNotices::opening(cut, Localizer(shared.texts(), UILanguage::ru)),
              "Файл книги повреждён, поэтому открыто только его начало. Чтобы прочитать книгу целиком, откройте "
              "неповреждённую копию.");
    // A whole book gives no value at all, which is not the same as an empty notice.
    EXPECT_EQ(BookNotices::opening(complete, english), std::nullopt);
}

// The parse entry sends FB2 here and finishes the book: no text is refused, the file name titles an untitled one.
TEST(FB2Book, TheParseEntryOpensPlainAndZippedFB2) {
    const test::SilentLanguageRecognizer recognizer;
    // Has no book title, so the title must come from the file name, and no lang element, so with
    // this recognizer the language stays empty in the outline.
    const std::string document = fb2Document("<author><first-name>Анна</first-name></author>",
                                             "<section><title><p>Глава</p></title><p>Текст главы</p></section>");
    // Both rounds pass the same format and file name. The zipped one must be recognised from its
    // bytes, since the plain document also arrives under a name ending in .zip.
    for (const std::string& data : {document, fb2Archive({storedMember("book.fb2", document)})}) {
        // The title is derived from this path: the folder and both extensions go and the
        // underscore becomes a space, so /books/Моя_книга.fb2.zip gives "Моя книга". The member
        // name book.fb2 plays no part.
        const ParsedBook book = BookParsers::parse(data, BookFormat::fb2, "/books/Моя_книга.fb2.zip", recognizer);
        EXPECT_EQ(fb2Outline(book),
                  (std::vector<std::string>{"Моя книга|Анна||0", "== Глава @0", "0#: Глава", "0: Текст главы"}));
    }
    try {
        // The paragraph holds a single space, which collapses to nothing, so a title alone does
        // not save the book. The refusal belongs to parse: BookParsers::fb2 returns a document
        // without body text as a book with no paragraphs.
        BookParsers::parse(fb2Document("<book-title>Т</book-title>", "<p> </p>"), BookFormat::fb2, "a.fb2", recognizer);
        // Without this line a parse that returned normally would let the test pass, as the check
        // on the error sits in the catch block.
        ADD_FAILURE() << "a book without text opened";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::emptyText(std::string(BookMessages::noReadableText)));
    }
}

}  // namespace
}  // namespace tolvex
