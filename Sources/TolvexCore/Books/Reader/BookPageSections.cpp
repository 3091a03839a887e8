/*
 * Cuts a book into runs of paragraphs in one greedy pass, then finds the run for a paragraph by
 * binary search. The search relies on the rising lower bounds that the cutting produces.
 */
#include "Books/Reader/BookPageSections.hpp"

#include <ostream>

#include "Books/BookArithmetic.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookPageSections {

std::vector<BookPageSection> split(const std::vector<BookParagraph>& paragraphs, std::int64_t maxCharacters) {
    std::vector<BookPageSection> sections;
    if (paragraphs.empty()) return sections;
    std::int64_t start = 0;
    std::int64_t size = 0;
    const auto count = std::ssize(paragraphs);
    for (std::int64_t at = 0; at < count; ++at) {
        const BookParagraph& paragraph = paragraphs[static_cast<std::size_t>(at)];
        const auto length = static_cast<std::int64_t>(text::utf16Length(paragraph.text));
        const bool newChapter =
            at > 0 && paragraph.chapterIndex != paragraphs[static_cast<std::size_t>(at - 1)].chapterIndex;
        // The first test prevents empty sections, so an oversized paragraph is taken whole. With a
        // limit of 100, lengths 60, 30, 20, 150, 10 in one chapter give [0,2), [2,3), [3,4) and
        // [4,5).
        if (start < at && (newChapter || BookArithmetic::added(size, length) > maxCharacters)) {
            sections.push_back({start, at});
            start = at;
            size = 0;
        }
        size = BookArithmetic::added(size, length);
    }
    // The last section is still open when the loop ends, and it holds at least the last paragraph.
    sections.push_back({start, count});
    return sections;
}

std::int64_t section(std::int64_t paragraph, const std::vector<BookPageSection>& sections) {
    if (sections.size() < 2) return 0;
    std::int64_t low = 0;
    std::int64_t high = std::ssize(sections) - 1;
    while (low < high) {
        // Rounds up because `low = mid` must make progress: with low 0 and high 1, rounding down
        // would give 0 again and loop forever.
        const std::int64_t mid = low + (high - low + 1) / 2;
        if (paragraph < sections[static_cast<std::size_t>(mid)].lowerBound) {
            high = mid - 1;
        } else {
            low = mid;
        }
    }
    return low;
}

}  // namespace tolvex::BookPageSections

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const BookPageSection& bookPageSection) {
    return FieldPrinter(out)("lowerBound", bookPageSection.lowerBound)("upperBound", bookPageSection.upperBound).done();
}

}  // namespace tolvex
