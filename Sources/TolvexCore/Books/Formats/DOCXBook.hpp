#pragma once

#include <string>
#include <string_view>

#include "Books/BookModel.hpp"

namespace tolvex::BookParsers {

namespace DOCXMessages {
inline constexpr std::string_view noDocument = "Не найден текст внутри DOCX.";
inline constexpr std::string_view entities = "DOCX содержит недопустимые XML-сущности.";
}  // namespace DOCXMessages

// A word-processing package (DOCX) as a book: the paragraphs of its main document, headings by outline level (of
// the paragraph or of its style in the styles part), by style name (any "heading", "Title", "Subtitle") or by a
// chapter word, a chapter at each heading of at most 100 characters, table-of-contents paragraphs left out, its
// footnotes after the chapter that refers to them and its endnotes at the end, and the title and author of its
// core properties (the title falls back to `fallbackTitle`). Throws the archive's BookParseError, corrupted when
// the main document is missing or it or a notes part declares entities, and tooLarge past the text budget. A
// document without text gives a book without paragraphs. A main document or notes part that is malformed before its
// end (a cut or damaged file) keeps the text read up to the fault, and the book says it is truncated.
ParsedBook docx(std::string_view data, const std::string& fallbackTitle);

}  // namespace tolvex::BookParsers
