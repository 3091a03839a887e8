#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/Reader/BookPageSections.hpp"

namespace tolvex {

// Page numbers of a book laid out one section at a time: exact page counts for the sections laid out so far (the
// known map, section index to pages), an estimate from UTF-16 lengths for the rest. Characters per page not above
// 0 (or not a number) means no estimate. Section indices outside the sections are ignored.
class BookPageNumbering {
public:
    using Known = std::map<std::int64_t, std::int64_t>;

    // Each section is clamped to the paragraph list first, so sections from elsewhere never reach past it.
    BookPageNumbering(const std::vector<BookParagraph>& paragraphs, const std::vector<BookPageSection>& sections);

    const std::vector<std::int64_t>& sectionStarts() const { return starts; }          // units before each section
    const std::vector<std::int64_t>& sectionCharacters() const { return characters; }  // units in each section
    std::int64_t totalCharacters() const { return total_; }

    // The average over the known sections with pages; none when there is nothing to average.
    std::optional<double> charactersPerPage(const Known& known) const;
    // Pages before the section: the known run that ends right before it, and an estimate before that run.
    std::int64_t base(std::int64_t section, const Known& known, double charactersPerPage) const;
    // The 1-based number in the book of the 0-based page of the section.
    std::int64_t number(std::int64_t section, std::int64_t page, const Known& known, double charactersPerPage) const;
    // At least 1.
    std::int64_t total(const Known& known, double charactersPerPage) const;
    // The share of the book before the UTF-16 offset in the section, 0 to 1.
    double fraction(std::int64_t section, std::int64_t characterInSection) const;

private:
    std::int64_t estimate(std::int64_t section, double charactersPerPage) const;
    bool holds(std::int64_t section) const { return section >= 0 && section < std::ssize(starts); }

    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> characters;
    std::int64_t total_ = 0;
};

}  // namespace tolvex
