/*
 * Pins down the book model: which format a file name gives, the Russian labels, parse errors,
 * equality of canonically equivalent text, and the stored JSON form. The JSON tests share the
 * valid book from sampleBook(): toJson turns it into a JSON value, a test may change one detail,
 * and dump() makes the text that bookFromJson reads back. Books are compared field by field after
 * the trip. Unreadable JSON, missing keys and wrong types must surface as BookDecodingError, while
 * an absent author or truncation flag is allowed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include "Books/BookFormat.hpp"
#include "Books/BookJSON.hpp"
#include "Books/BookLabels.hpp"
#include "Books/BookModel.hpp"
#include "Books/BookParseError.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// Letter case is ignored and ".fb2.zip" counts as one ending, so "Book.FB2.ZIP" is fb2 while
// "archive.zip" has no format. A dot in a directory does not count: "dir.epub/inside" gives
// nullopt.
TEST(BookFormat, DetectsTheFormatFromTheFileName) {
    const std::vector<std::pair<std::string, std::optional<BookFormat>>> cases{
        {"Book.FB2.ZIP", BookFormat::fb2},
        {"notes.TXT", BookFormat::txt},
        {"run.log", BookFormat::txt},
        {"plain.text", BookFormat::txt},
        {"read.markdown", BookFormat::md},
        {"a.md", BookFormat::md},
        {"/home/u/books/War.epub", BookFormat::epub},
        {"scan.pdf", BookFormat::pdf},
        {"w.docx", BookFormat::docx},
        {"x.rtf", BookFormat::rtf},
        {"y.fb2", BookFormat::fb2},
        {"archive.zip", std::nullopt},
        {"README", std::nullopt},
        {"ends.", std::nullopt},
        {"dir.epub/inside", std::nullopt},
        {"КНИГА.TXT", BookFormat::txt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(BookFormats::detect(name), expected) << name;
}

// fromRawValue is stricter than detect: "EPUB" and the alias "markdown" are refused here, though
// detect accepts both as file endings.
TEST(BookFormat, ReadsOnlyItsOwnTextValues) {
    EXPECT_EQ(BookFormats::fromRawValue("epub"), BookFormat::epub);
    EXPECT_EQ(BookFormats::fromRawValue("EPUB"), std::nullopt);
    EXPECT_EQ(BookFormats::fromRawValue("markdown"), std::nullopt);
    // The round trip covers every entry of allBookFormats, so a format listed there without
    // matching raw text in both directions fails here.
    for (const BookFormat format : allBookFormats) EXPECT_EQ(BookFormats::fromRawValue(rawValue(format)), format);
    EXPECT_EQ(badge(BookFormat::docx), "DOCX");
    // The limits are whole mebibytes: 400 × 1,048,576 for PDF, 200 × 1,048,576 for EPUB and 64 ×
    // 1,048,576 for Markdown.
    EXPECT_EQ(maxFileBytes(BookFormat::pdf), 419'430'400);
    EXPECT_EQ(maxFileBytes(BookFormat::epub), 209'715'200);
    EXPECT_EQ(maxFileBytes(BookFormat::md), 67'108'864);
}

TEST(BookLabels, RussianLabels) {
    const BookLabels& russian = BookLabels::russian();
    // The range is joined by an en dash, so a plain hyphen in the label would fail the comparison.
    EXPECT_EQ(russian.pages(11, 25), "Страницы 11–25");
    EXPECT_EQ(russian.section(3), "Раздел 3");
    EXPECT_EQ(russian.untitled, "Без названия");
    EXPECT_EQ(russian.text, "Текст");
    EXPECT_EQ(BookLabels::current().text, "Текст");
}

TEST(BookParseError, DescriptionsAndEquality) {
    EXPECT_EQ(BookParseError::unsupportedFormat().errorDescription(),
              "Формат не поддерживается. Выберите EPUB, PDF, FB2, DOCX, TXT, MD или RTF.");
    const BookParseError large = BookParseError::tooLarge("В архиве слишком много файлов.");
    EXPECT_EQ(large.errorDescription(), "В архиве слишком много файлов.");
    EXPECT_STREQ(large.what(), "В архиве слишком много файлов.");
    EXPECT_EQ(BookParseError::unsupportedFormat(), BookParseError::unsupportedFormat());
    // Equality looks at both parts of an error: here the kind is the same and the message differs,
    // on the next line the message is the same and the kind differs.
    EXPECT_NE(large, BookParseError::tooLarge("other"));
    EXPECT_NE(BookParseError::corrupted("x"), BookParseError::emptyText("x"));
    EXPECT_EQ(kindName(BookParseError::Kind::drmProtected), "drmProtected");
}

// The same visible text can be stored as different code points: "é" is either U+00E9 or "e"
// followed by the combining accent U+0301. Comparing bytes would treat the two as different
// paragraphs.
TEST(BookModel, ParagraphsCompareAsCanonicallyEquivalentText) {
    const BookParagraph composed{1, 0, "caf\u00e9", false, false};
    BookParagraph decomposed = composed;
    decomposed.text = "cafe\u0301";
    EXPECT_EQ(composed, decomposed);
    // Equal values must hash alike, or unordered containers could keep both spellings as separate
    // keys.
    EXPECT_EQ(std::hash<BookParagraph>{}(composed), std::hash<BookParagraph>{}(decomposed));
    BookParagraph heading = composed;
    heading.isHeading = true;
    EXPECT_NE(composed, heading);
    const BookChapter first{0, "\u00c5", 0, false};
    // U+212B, the angstrom sign, is canonically equivalent to U+00C5, so the two titles must match
    // although neither uses a combining mark.
    const BookChapter angstrom{0, "\u212b", 0, false};
    EXPECT_EQ(first, angstrom);
    // The set shrinks to one element when hash and equality agree; a mismatch in either would
    // leave two.
    EXPECT_EQ(std::unordered_set<BookChapter>({first, angstrom}).size(), 1U);
}

// The indexes agree with one another: paragraph 0 is front matter of chapter 0, and chapter 1 and
// the body both start at paragraph 1. Keep them in step when adding paragraphs, because the tests
// below address entries by position. Cyrillic, an emoji and quotation marks put non-ASCII text
// through the JSON trip.
ParsedBook sampleBook() {
    return {"Война и мир",
            "Лев Толстой",
            "ru",
            {{0, "Том 1", 0, true}, {1, "Глава 1 🙂", 1, false}},
            {{0, 0, "Содержание", false, true},
             {1, 1, "Глава 1 🙂", true, false},
             {2, 1, "«Eh bien»", false, false}},
            1};
}

TEST(BookJSON, RoundTrip) {
    const ParsedBook book = sampleBook();
    const json stored = toJson(book);
    // The stored keys are checked directly because a round trip would still pass if writer and
    // reader renamed a key together.
    EXPECT_EQ(stored["chapters"][1]["startParagraph"], 1);
    EXPECT_EQ(stored["paragraphs"][1]["isHeading"], true);
    const ParsedBook back = bookFromJson(stored.dump());
    EXPECT_EQ(back.title, book.title);
    EXPECT_EQ(back.author, book.author);
    EXPECT_EQ(back.detectedLanguage, "ru");
    EXPECT_EQ(back.chapters, book.chapters);
    EXPECT_EQ(back.paragraphs, book.paragraphs);
    EXPECT_EQ(back.bodyStartIndex, 1);

    ParsedBook anonymous = book;
    anonymous.author.reset();
    // An absent author leaves the key out instead of writing null.
    EXPECT_FALSE(toJson(anonymous).contains("author"));
    EXPECT_EQ(bookFromJson(toJson(anonymous).dump()).author, std::nullopt);
}

TEST(BookJSON, AuthorMissingOrNullReadsAsAbsentAndUnknownKeysAreIgnored) {
    json stored = toJson(sampleBook());
    stored["author"] = nullptr;
    stored["extra"] = {1, 2};
    EXPECT_EQ(bookFromJson(stored.dump()).author, std::nullopt);
    stored.erase("author");
    EXPECT_EQ(bookFromJson(stored.dump()).author, std::nullopt);
}

// The truncation flag is stored only when set, so whole books keep the stored form they always had.
TEST(BookJSON, TheTruncationFlagIsStoredOnlyWhenSet) {
    ParsedBook book = sampleBook();
    EXPECT_FALSE(toJson(book).contains("isTruncated"));
    EXPECT_FALSE(bookFromJson(toJson(book).dump()).isTruncated);
    book.isTruncated = true;
    const json stored = toJson(book);
    EXPECT_EQ(stored["isTruncated"], true);
    EXPECT_TRUE(bookFromJson(stored.dump()).isTruncated);
    // Null reads as "not set", but the optional key is still type-checked: the text "true" is
    // refused rather than taken as a flag.
    json nulled = stored;
    nulled["isTruncated"] = nullptr;
    EXPECT_FALSE(bookFromJson(nulled.dump()).isTruncated);
    nulled["isTruncated"] = "true";
    EXPECT_THROW(bookFromJson(nulled.dump()), BookDecodingError);
}

TEST(BookJSON, RefusesWhatIsMissingMistypedOrTooDeep) {
    const json good = toJson(sampleBook());
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
    };
    // Numbers must be stored as integers: 1.0 is refused even though it equals 1, since dump()
    // keeps its decimal point. The value 1 << 63 is 9,223,372,036,854,775,808, one more than a
    // signed 64-bit integer can hold. Flags accept neither 0 nor "true", and a null title is
    // refused although a null author is not.
    const std::vector<Case> cases{
        {"a chapter without isFrontMatter", [](json& j) { j["chapters"][0].erase("isFrontMatter"); }},
        {"a fraction for an id", [](json& j) { j["paragraphs"][0]["id"] = 20.5; }},
        {"a fraction for the body start", [](json& j) { j["bodyStartIndex"] = 20.5; }},
        {"a whole fraction", [](json& j) { j["chapters"][0]["startParagraph"] = 1.0; }},
        {"a number past 64 bits", [](json& j) { j["bodyStartIndex"] = std::uint64_t{1} << 63; }},
        {"a null title", [](json& j) { j["title"] = nullptr; }},
        {"a missing title", [](json& j) { j.erase("title"); }},
        {"a missing language", [](json& j) { j.erase("detectedLanguage"); }},
        {"a number for the author", [](json& j) { j["author"] = 3; }},
        {"a text for a flag", [](json& j) { j["paragraphs"][1]["isHeading"] = "true"; }},
        {"a number for a flag", [](json& j) { j["paragraphs"][1]["isFrontMatter"] = 0; }},
        {"an object for the paragraphs", [](json& j) { j["paragraphs"] = json::object(); }},
        {"a paragraph that is a number", [](json& j) { j["paragraphs"][0] = 1; }},
        {"a missing paragraph text", [](json& j) { j["paragraphs"][2].erase("text"); }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one spoiled key from causing the failure expected of the
        // next.
        json stored = good;
        c.spoil(stored);
        EXPECT_THROW(bookFromJson(stored.dump()), BookDecodingError) << c.what;
    }
    // Valid JSON whose top level is not an object is refused with the same error type as text that
    // breaks off halfway.
    EXPECT_THROW(bookFromJson("[]"), BookDecodingError);
    EXPECT_THROW(bookFromJson("{\"title\": "), BookDecodingError);
    json deep = good;
    json nested = json::array();
    // Wrapping the empty array 70 times makes 71 nested arrays. They sit under a key the reader
    // otherwise ignores, so the depth limit covers unknown keys too. Two levels under the same key
    // must still pass, which shows that depth, not the key, is the cause.
    for (int level = 0; level < 70; ++level) nested = json::array({nested});
    deep["extra"] = nested;
    EXPECT_THROW(bookFromJson(deep.dump()), BookDecodingError);
    deep["extra"] = json::array({json::array({1})});
    EXPECT_NO_THROW(bookFromJson(deep.dump()));
}

TEST(BookJSON, FormatsAsTheirTextValue) {
    EXPECT_EQ(toJson(BookFormat::fb2), "fb2");
    EXPECT_EQ(bookFormatFromJson("md"), BookFormat::md);
    EXPECT_THROW(bookFormatFromJson("MD"), BookDecodingError);
    EXPECT_THROW(bookFormatFromJson(3), BookDecodingError);
}

}  // namespace
}  // namespace tolvex
