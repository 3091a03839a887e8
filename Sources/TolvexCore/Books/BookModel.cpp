/*
 * Gives chapters and paragraphs their equality, hashes and printed form. Equality and hashing both
 * rest on the composed form of the texts, so records that compare equal also hash alike, as
 * unordered containers require. A new field must enter the comparison before it enters the hash,
 * or equal records could get different hashes.
 */
#include "Books/BookModel.hpp"

#include <functional>
#include <ostream>

#include "Text/FieldPrinter.hpp"
#include "Text/Normalization.hpp"

namespace tolvex {

namespace {

// Canonically equivalent texts have the same composed form; most texts are already composed and equal as bytes.
bool sameBookText(const std::string& a, const std::string& b) {
    // "é" as one code point and as "e" with a combining accent differ as bytes and become equal
    // only in the second test.
    return a == b || text::composed(a) == text::composed(b);
}

}  // namespace

std::size_t bookHashMix(std::size_t seed, std::size_t value) {
    // The shifted seed makes the order of folding matter, so the fields of a record must be folded
    // in a fixed order. Overflow simply wraps, as the type is unsigned.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

bool operator==(const BookChapter& a, const BookChapter& b) {
    // Numbers and flags come first, so differing records are mostly told apart without composing
    // any text.
    return a.id == b.id && a.startParagraph == b.startParagraph && a.isFrontMatter == b.isFrontMatter &&
           sameBookText(a.title, b.title);
}

bool operator==(const BookParagraph& a, const BookParagraph& b) {
    return a.id == b.id && a.chapterIndex == b.chapterIndex && a.isHeading == b.isHeading &&
           a.isFrontMatter == b.isFrontMatter && sameBookText(a.text, b.text);
}

std::ostream& operator<<(std::ostream& out, const BookChapter& bookChapter) {
    return FieldPrinter(out)("id", bookChapter.id)("title", bookChapter.title)(
               "startParagraph", bookChapter.startParagraph)("isFrontMatter", bookChapter.isFrontMatter)
        .done();
}

std::ostream& operator<<(std::ostream& out, const BookParagraph& bookParagraph) {
    return FieldPrinter(out)("id", bookParagraph.id)("chapterIndex", bookParagraph.chapterIndex)(
               "text", bookParagraph.text)("isHeading", bookParagraph.isHeading)("isFrontMatter",
                                                                                 bookParagraph.isFrontMatter)
        .done();
}

}  // namespace tolvex

std::size_t std::hash<tolvex::BookChapter>::operator()(const tolvex::BookChapter& chapter) const noexcept {
    std::size_t seed = std::hash<std::int64_t>{}(chapter.id);
    // The composed title is hashed, not its raw bytes; otherwise two titles that compare equal
    // could hash differently and a lookup would miss.
    seed = tolvex::bookHashMix(seed, std::hash<std::string>{}(tolvex::text::composed(chapter.title)));
    seed = tolvex::bookHashMix(seed, std::hash<std::int64_t>{}(chapter.startParagraph));
    return tolvex::bookHashMix(seed, chapter.isFrontMatter);
}

std::size_t std::hash<tolvex::BookParagraph>::operator()(const tolvex::BookParagraph& paragraph) const noexcept {
    std::size_t seed = std::hash<std::int64_t>{}(paragraph.id);
    seed = tolvex::bookHashMix(seed, std::hash<std::int64_t>{}(paragraph.chapterIndex));
    // Composed for the same reason as a chapter's title, here at the cost of composing the whole
    // paragraph for each hash.
    seed = tolvex::bookHashMix(seed, std::hash<std::string>{}(tolvex::text::composed(paragraph.text)));
    // The flags enter as 0 or 1, in separate steps, so a heading and a front-matter paragraph are
    // not folded alike.
    seed = tolvex::bookHashMix(seed, paragraph.isHeading);
    return tolvex::bookHashMix(seed, paragraph.isFrontMatter);
}
