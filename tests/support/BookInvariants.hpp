#pragma once

#include <string>

#include "Books/BookModel.hpp"

namespace tolvex::test {

// What is wrong with a finished book, or empty when it has the shape every finished book has: paragraphs and
// chapters, no empty paragraph, ids equal to positions, chapters in strictly increasing start order inside the
// paragraphs, each paragraph in the last chapter that starts at or before it, a body start inside the paragraphs
// and front-matter flags that follow it.
inline std::string brokenBookInvariant(const ParsedBook& book) {
    const auto count = static_cast<std::int64_t>(book.paragraphs.size());
    if (book.paragraphs.empty()) return "no paragraph";
    if (book.chapters.empty()) return "no chapter";
    if (book.bodyStartIndex < 0 || book.bodyStartIndex >= count) return "body start outside the paragraphs";
    for (std::size_t at = 0; at < book.chapters.size(); ++at) {
        const BookChapter& chapter = book.chapters[at];
        if (chapter.id != static_cast<std::int64_t>(at)) return "chapter " + std::to_string(at) + " has another id";
        if (chapter.startParagraph < 0 || chapter.startParagraph >= count)
            return "chapter " + std::to_string(at) + " starts outside the paragraphs";
        if (at > 0 && chapter.startParagraph <= book.chapters[at - 1].startParagraph)
            return "chapter " + std::to_string(at) + " does not start after the one before";
        if (chapter.isFrontMatter != (chapter.startParagraph < book.bodyStartIndex))
            return "chapter " + std::to_string(at) + " has the wrong front-matter flag";
    }
    std::size_t chapter = 0;
    for (std::size_t at = 0; at < book.paragraphs.size(); ++at) {
        const BookParagraph& paragraph = book.paragraphs[at];
        while (chapter + 1 < book.chapters.size() &&
               book.chapters[chapter + 1].startParagraph <= static_cast<std::int64_t>(at))
            ++chapter;
        const std::string which = "paragraph " + std::to_string(at);
        if (paragraph.id != static_cast<std::int64_t>(at)) return which + " has another id";
        if (paragraph.text.empty()) return which + " is empty";
        if (paragraph.chapterIndex != static_cast<std::int64_t>(chapter)) return which + " is in the wrong chapter";
        if (paragraph.isFrontMatter != (static_cast<std::int64_t>(at) < book.bodyStartIndex))
            return which + " has the wrong front-matter flag";
    }
    return {};
}

}  // namespace tolvex::test
