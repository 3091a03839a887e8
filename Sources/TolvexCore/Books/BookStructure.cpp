/*
 * Rebuilds a parsed book around its usable paragraphs and finds the chapter where the real text
 * begins. One pass drops or cuts paragraphs and records where each old index went; chapters are
 * then moved through that record, so they must come second. Body start, chapter indexes and
 * front-matter flags are worked out last, because they depend on the final positions. The chapter
 * search stands apart and accepts unsorted chapters.
 */
#include "Books/BookStructure.hpp"

#include <algorithm>

#include "Books/BookLabels.hpp"
#include "Books/BookText.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::BookStructure {

namespace {

std::int64_t paragraphCharacters(const std::string& text) {
    return static_cast<std::int64_t>(text::graphemeCount(text));
}

// The new paragraphs, and for every input paragraph the index the new list had when it was reached.
struct KeptParagraphs {
    std::vector<BookParagraph> paragraphs;
    std::vector<std::int64_t> startMap;

    // Where an input index lands: a start at a vanished paragraph moves to the next kept one.
    std::int64_t mapped(std::int64_t start) const {
        // Negative starts count as 0, and starts past the input land one past the last kept
        // paragraph.
        if (start <= 0) return 0;
        if (start < std::ssize(startMap)) return startMap[static_cast<std::size_t>(start)];
        return std::ssize(paragraphs);
    }
};

KeptParagraphs keptParagraphs(const std::vector<BookParagraph>& input) {
    KeptParagraphs kept;
    kept.paragraphs.reserve(input.size());
    kept.startMap.reserve(input.size());
    for (const BookParagraph& paragraph : input) {
        // Recorded before any piece is added, so a paragraph cut in three maps to its first piece.
        // For the inputs "A", "" and "B" the map is 0, 1, 1: a chapter on the empty one starts at
        // "B".
        kept.startMap.push_back(std::ssize(kept.paragraphs));
        const bool heading = paragraph.isHeading && paragraphCharacters(paragraph.text) <= maxHeadingCharacters;
        const std::vector<std::string> pieces =
            heading ? std::vector<std::string>{paragraph.text}
                    : BookText::splitLongParagraph(paragraph.text, maxParagraphCharacters);
        for (const std::string& piece : pieces) {
            if (piece.empty()) continue;
            kept.paragraphs.push_back(
                {std::ssize(kept.paragraphs), paragraph.chapterIndex, piece, heading, paragraph.isFrontMatter});
        }
    }
    return kept;
}

std::vector<BookChapter> keptChapters(const ParsedBook& book, const KeptParagraphs& kept) {
    const std::int64_t count = std::ssize(kept.paragraphs);
    std::vector<BookChapter> chapters;
    for (BookChapter chapter : book.chapters) {
        chapter.startParagraph = kept.mapped(chapter.startParagraph);
        // With text left, a chapter mapped past the last paragraph is dropped. With none, every
        // start maps to 0, and the erase below leaves at most one chapter.
        if (count == 0 ? chapter.startParagraph == 0 : chapter.startParagraph < count)
            chapters.push_back(std::move(chapter));
    }
    // The sort is stable and the erase keeps the first of equal starts, so when two chapters
    // collapse onto one paragraph, the one listed earlier survives.
    std::ranges::stable_sort(chapters, {}, &BookChapter::startParagraph);
    chapters.erase(
        std::unique(chapters.begin(), chapters.end(),
                    [](const BookChapter& a, const BookChapter& b) { return a.startParagraph == b.startParagraph; }),
        chapters.end());
    for (std::size_t at = 0; at < chapters.size(); ++at) chapters[at].id = static_cast<std::int64_t>(at);
    if (chapters.empty() && count > 0)
        chapters.push_back({0, book.title.empty() ? BookLabels::current().text : book.title, 0, false});
    return chapters;
}

}  // namespace

ParsedBook normalized(const ParsedBook& book) {
    KeptParagraphs kept = keptParagraphs(book.paragraphs);
    std::vector<BookChapter> chapters = keptChapters(book, kept);
    std::vector<BookParagraph>& paragraphs = kept.paragraphs;
    // Capped at the last paragraph, so a book with text keeps at least one paragraph outside the
    // front matter.
    const std::int64_t bodyStart =
        paragraphs.empty() ? 0
                           : std::clamp<std::int64_t>(kept.mapped(book.bodyStartIndex), 0, std::ssize(paragraphs) - 1);
    std::size_t cursor = 0;
    for (std::size_t at = 0; at < paragraphs.size(); ++at) {
        // Chapters are sorted, so the cursor only moves forward. With starts 0 and 3, paragraphs 0
        // to 2 get chapter 0 and paragraph 3 gets chapter 1; text before the first start also
        // falls to chapter 0.
        while (cursor + 1 < chapters.size() && chapters[cursor + 1].startParagraph <= static_cast<std::int64_t>(at))
            ++cursor;
        paragraphs[at].chapterIndex = static_cast<std::int64_t>(cursor);
        paragraphs[at].isFrontMatter = static_cast<std::int64_t>(at) < bodyStart;
    }
    for (BookChapter& chapter : chapters) chapter.isFrontMatter = chapter.startParagraph < bodyStart;
    return {book.title, book.author,     book.detectedLanguage, std::move(chapters), std::move(paragraphs),
            bodyStart,  book.isTruncated};
}

std::int64_t firstSubstantialChapterStart(const std::vector<BookChapter>& chapters,
                                          const std::vector<BookParagraph>& paragraphs, std::int64_t minChars,
                                          std::int64_t minParagraphs) {
    std::vector<BookChapter> sorted = chapters;
    std::ranges::stable_sort(sorted, {}, &BookChapter::startParagraph);
    const std::int64_t count = std::ssize(paragraphs);
    for (std::size_t at = 0; at < sorted.size(); ++at) {
        if (BookText::isFrontMatterTitle(sorted[at].title)) continue;
        const std::int64_t start = std::clamp<std::int64_t>(sorted[at].startParagraph, 0, count);
        // The lower bound `start` keeps the length from going negative, and the cap at `count`
        // makes a chapter past the end empty.
        const std::int64_t end =
            at + 1 == sorted.size() ? count : std::clamp<std::int64_t>(sorted[at + 1].startParagraph, start, count);
        std::int64_t characters = 0;
        for (std::int64_t index = start; index < end && characters < minChars; ++index)
            characters += paragraphCharacters(paragraphs[static_cast<std::size_t>(index)].text);
        if (characters >= minChars || end - start >= minParagraphs) return start;
    }
    return 0;
}

}  // namespace tolvex::BookStructure
