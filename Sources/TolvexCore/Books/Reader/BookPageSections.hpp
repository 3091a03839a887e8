#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "Books/BookModel.hpp"

namespace tolvex {

// Consecutive paragraphs laid out in pages together: paragraph indices, the end exclusive.
struct BookPageSection {
    std::int64_t lowerBound = 0;
    std::int64_t upperBound = 0;
    friend bool operator==(const BookPageSection&, const BookPageSection&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookPageSection& bookPageSection);

// The cutting of a book into sections. Lengths count UTF-16 units of the paragraph texts.
namespace BookPageSections {

inline constexpr std::int64_t maxCharacters = 150'000;  // the most a section grows to by taking in paragraphs

// Sections in paragraph order covering every paragraph once, none empty, none across a chapter change; a
// paragraph longer than `maxCharacters` stands alone.
std::vector<BookPageSection> split(const std::vector<BookParagraph>& paragraphs, std::int64_t maxCharacters);

// The last section that starts at or before the paragraph; 0 before the first section or with fewer than two.
std::int64_t section(std::int64_t paragraph, const std::vector<BookPageSection>& sections);

}  // namespace BookPageSections

}  // namespace tolvex
