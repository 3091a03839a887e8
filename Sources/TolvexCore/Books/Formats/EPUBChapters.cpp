/*
 * Turns table-of-contents entries into chapters by matching their paths with the places of the
 * spine documents, and falls back to one chapter per document when too few match. epubChapters
 * asks epubEntryChapters for the sorted starts, and an empty answer selects the fallback.
 * Otherwise it puts an opening chapter before a first start above 0 and numbers the ids last,
 * because sorting, dropping and inserting change the positions.
 */
#include "Books/Formats/EPUBChapters.hpp"

#include <algorithm>

#include "Books/BookLabels.hpp"

namespace tolvex::BookParsers {

namespace {

// One chapter for every document.
std::vector<BookChapter> epubDocumentChapters(const std::vector<EPUBDocumentPlace>& places) {
    std::vector<BookChapter> chapters;
    for (const EPUBDocumentPlace& place : places) {
        const auto id = std::ssize(chapters);
        chapters.push_back({id, place.title, place.startIndex, false});
    }
    return chapters;
}

// The chapters where the entries land, sorted by start, one for each start; none when fewer than half land.
std::vector<BookChapter> epubEntryChapters(const std::vector<EPUBDocumentPlace>& places, const EPUBContents& contents,
                                           std::int64_t paragraphCount) {
    std::unordered_map<std::string, const EPUBDocumentPlace*> placeByPath;
    // When a path occurs twice, emplace keeps its first place. The pointers lead into `places`,
    // which must not change while the map is in use.
    for (const EPUBDocumentPlace& place : places) placeByPath.emplace(place.path, &place);
    std::vector<BookChapter> chapters;
    for (const EPUBContentsEntry& entry : contents.entries) {
        const auto found = placeByPath.find(entry.path);
        if (found == placeByPath.end()) continue;
        std::int64_t start = found->second->startIndex;
        if (const auto anchor = found->second->anchors.find(entry.fragment); anchor != found->second->anchors.end())
            start = anchor->second;
        // A start equal to the paragraph count has no text after it, so such an entry does not
        // count as landed.
        if (start < paragraphCount) chapters.push_back({0, entry.title, start, false});
    }
    // Counted before entries with the same start are merged: of 5 entries, 3 landing are enough (6
    // < 5 is false), 2 are not (4 < 5).
    if (chapters.size() * 2 < contents.entries.size()) return {};
    // The sort must be stable: std::unique keeps the first of equal starts, which is then the
    // earliest entry in the contents.
    std::ranges::stable_sort(chapters, {}, &BookChapter::startParagraph);
    chapters.erase(
        std::unique(chapters.begin(), chapters.end(),
                    [](const BookChapter& a, const BookChapter& b) { return a.startParagraph == b.startParagraph; }),
        chapters.end());
    return chapters;
}

// The chapter of the text before the first entry.
BookChapter epubOpeningChapter(const std::vector<BookParagraph>& paragraphs, std::int64_t end) {
    // `end` is the start of a landed chapter, hence below the paragraph count, so `stop` stays
    // within the paragraphs.
    const auto stop = paragraphs.begin() + end;
    const auto heading = std::find_if(paragraphs.begin(), stop, [](const BookParagraph& p) { return p.isHeading; });
    return {0, heading == stop ? BookLabels::current().section(1) : heading->text, 0, false};
}

}  // namespace

std::vector<BookChapter> epubChapters(const std::vector<EPUBDocumentPlace>& places, const EPUBContents& contents,
                                      const std::vector<BookParagraph>& paragraphs) {
    std::vector<BookChapter> chapters = epubEntryChapters(places, contents, std::ssize(paragraphs));
    if (chapters.empty()) return epubDocumentChapters(places);
    if (chapters.front().startParagraph > 0)
        chapters.insert(chapters.begin(), epubOpeningChapter(paragraphs, chapters.front().startParagraph));
    for (std::size_t at = 0; at < chapters.size(); ++at) chapters[at].id = static_cast<std::int64_t>(at);
    return chapters;
}

}  // namespace tolvex::BookParsers
