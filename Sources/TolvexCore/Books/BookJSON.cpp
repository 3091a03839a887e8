/*
 * Converts books and their formats to JSON and back. Writing builds the chapter and paragraph
 * arrays first, then the object around them, and adds the optional keys only when they carry
 * something. Reading checks the nesting, parses, and then takes the members one after another
 * through the strict readers, so the first bad one throws and no partly filled book is returned.
 */
#include "Books/BookJSON.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "Books/BookJSONMembers.hpp"
#include "Settings/SettingsFile.hpp"
#include "Text/JSONNesting.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// Checked ahead of the member readers, because find() on a non-object reports the key as absent
// and the error would then speak of a missing key.
const json& objectIn(const json& value) {
    if (!value.is_object()) throw BookDecodingError("a chapter or paragraph is not an object");
    return value;
}

}  // namespace

json toJson(const ParsedBook& book) {
    json chapters = json::array();
    // The inner lists are pairs that begin with a string, so nlohmann makes an object of them and
    // not an array.
    for (const BookChapter& chapter : book.chapters)
        chapters.push_back({{"id", chapter.id},
                            {"title", chapter.title},
                            {"startParagraph", chapter.startParagraph},
                            {"isFrontMatter", chapter.isFrontMatter}});
    json paragraphs = json::array();
    for (const BookParagraph& paragraph : book.paragraphs)
        paragraphs.push_back({{"id", paragraph.id},
                              {"chapterIndex", paragraph.chapterIndex},
                              {"text", paragraph.text},
                              {"isHeading", paragraph.isHeading},
                              {"isFrontMatter", paragraph.isFrontMatter}});
    json stored = {{"title", book.title},
                   {"detectedLanguage", book.detectedLanguage},
                   {"chapters", std::move(chapters)},
                   {"paragraphs", std::move(paragraphs)},
                   {"bodyStartIndex", book.bodyStartIndex}};
    if (book.author) stored["author"] = *book.author;
    // Written only when true, so the stored form of every whole book stays as it was.
    if (book.isTruncated) stored["isTruncated"] = true;
    return stored;
}

ParsedBook bookFromJson(std::string_view text) {
    using namespace BookJSONMembers;
    // Measured on the raw text, before the parser builds a tree from it.
    if (text::nestingOf(text) > SettingsFile::maxNesting) throw BookDecodingError("nested too deep");
    // With exceptions off, bad JSON comes back as a discarded value. That is not an object, so the
    // next test catches it as well.
    const json stored = json::parse(text, nullptr, false);
    if (!stored.is_object()) throw BookDecodingError("not a JSON object");
    ParsedBook book;
    book.title = textOf(stored, "title");
    // Looked up by hand because textOf throws on a missing or null key, and both are allowed here.
    // An empty string still counts as an author.
    if (const auto author = stored.find("author"); author != stored.end() && !author->is_null()) {
        if (!author->is_string()) throw BookDecodingError("\"author\" is not a string");
        book.author = author->get<std::string>();
    }
    book.detectedLanguage = textOf(stored, "detectedLanguage");
    for (const json& element : arrayOf(stored, "chapters")) {
        const json& chapter = objectIn(element);
        // The fields are filled by position, so this order must follow the declaration of
        // BookChapter; two swapped integers would still compile. The paragraphs below depend on
        // their declaration in the same way.
        book.chapters.push_back({integerOf(chapter, "id"), textOf(chapter, "title"),
                                 integerOf(chapter, "startParagraph"), flagOf(chapter, "isFrontMatter")});
    }
    for (const json& element : arrayOf(stored, "paragraphs")) {
        const json& paragraph = objectIn(element);
        book.paragraphs.push_back({integerOf(paragraph, "id"), integerOf(paragraph, "chapterIndex"),
                                   textOf(paragraph, "text"), flagOf(paragraph, "isHeading"),
                                   flagOf(paragraph, "isFrontMatter")});
    }
    book.bodyStartIndex = integerOf(stored, "bodyStartIndex");
    // Only a missing or null key is let through; a present value of another type, such as 1, still
    // throws.
    if (const auto truncated = stored.find("isTruncated"); truncated != stored.end() && !truncated->is_null())
        book.isTruncated = flagOf(stored, "isTruncated");
    return book;
}

json toJson(BookFormat format) { return std::string(rawValue(format)); }

BookFormat bookFormatFromJson(const json& json) {
    // A value that is not a string and an unknown text such as "EPUB" end in the same error.
    const auto format = json.is_string() ? BookFormats::fromRawValue(json.get_ref<const std::string&>()) : std::nullopt;
    if (!format) throw BookDecodingError("not a book format");
    return *format;
}

}  // namespace tolvex
