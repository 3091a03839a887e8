/*
 * Turns page counts of single sections into page numbers for the whole book. The constructor sums
 * UTF-16 lengths once, and the queries only read those sums. Page counts are not kept here: the
 * caller passes the known map to each query that needs it, usually with the average that
 * charactersPerPage drew from the same map. Numbers resting on an estimate can therefore shift as
 * more sections become known, while fraction depends on text lengths alone.
 */
#include "Books/Reader/BookPageNumbering.hpp"

#include <algorithm>
#include <cmath>

#include "Books/BookArithmetic.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

BookPageNumbering::BookPageNumbering(const std::vector<BookParagraph>& paragraphs,
                                     const std::vector<BookPageSection>& sections) {
    // Units before each paragraph, so a section's size costs the same however long it is.
    std::vector<std::int64_t> before(paragraphs.size() + 1, 0);
    for (std::size_t at = 0; at < paragraphs.size(); ++at) {
        // Lengths 100, 50 and 70 give 0, 100, 150, 220, so a section of paragraphs 1 and 2 has 220
        // - 100 = 120 units.
        before[at + 1] =
            BookArithmetic::added(before[at], static_cast<std::int64_t>(text::utf16Length(paragraphs[at].text)));
    }
    const auto count = std::ssize(paragraphs);
    starts.reserve(sections.size());
    characters.reserve(sections.size());
    for (const BookPageSection& section : sections) {
        const std::int64_t first = std::clamp<std::int64_t>(section.lowerBound, 0, count);
        // Using `first` as the lower limit makes a reversed range an empty section rather than one
        // of negative size.
        const std::int64_t end = std::clamp<std::int64_t>(section.upperBound, first, count);
        const std::int64_t size = before[static_cast<std::size_t>(end)] - before[static_cast<std::size_t>(first)];
        // Pushed before the total grows, so it counts the units of earlier sections only. Both
        // vectors gain one entry per section, which lets one index serve both.
        starts.push_back(total_);
        characters.push_back(size);
        total_ = BookArithmetic::added(total_, size);
    }
}

// Long sections weigh more: 6000 units on 3 pages and 500 on 1 give 6500 / 4 = 1625, not the mean
// of 2000 and 500.
std::optional<double> BookPageNumbering::charactersPerPage(const Known& known) const {
    std::int64_t characterSum = 0;
    std::int64_t pageSum = 0;
    for (const auto& [section, pages] : known) {
        if (!holds(section) || pages <= 0) continue;
        characterSum = BookArithmetic::added(characterSum, characters[static_cast<std::size_t>(section)]);
        pageSum = BookArithmetic::added(pageSum, pages);
    }
    if (characterSum <= 0 || pageSum <= 0) return std::nullopt;
    return static_cast<double>(characterSum) / static_cast<double>(pageSum);
}

std::int64_t BookPageNumbering::estimate(std::int64_t section, double charactersPerPage) const {
    // The negated comparison also catches a NaN, which `charactersPerPage <= 0` would let through.
    // The caller must have checked that the section exists.
    if (section <= 0 || !(charactersPerPage > 0)) return 0;
    return BookArithmetic::rounded(static_cast<long double>(starts[static_cast<std::size_t>(section)]) /
                                   charactersPerPage);
}

// For section 5 with 7 pages known for section 3 and 6 for section 4, the walk stops at 3 and adds
// 13 to the estimate for section 3. A run reaching back to section 0 needs no estimate, so the
// result is exact.
std::int64_t BookPageNumbering::base(std::int64_t section, const Known& known, double charactersPerPage) const {
    if (section <= 0 || !holds(section)) return 0;
    std::int64_t first = section;
    std::int64_t pages = 0;
    // The test on `first` keeps a stray negative key in the map from drawing the walk below
    // section 0.
    for (auto entry = known.find(first - 1); first > 0 && entry != known.end(); entry = known.find(first - 1)) {
        pages = BookArithmetic::added(pages, entry->second);
        --first;
    }
    return BookArithmetic::added(estimate(first, charactersPerPage), pages);
}

std::int64_t BookPageNumbering::number(std::int64_t section, std::int64_t page, const Known& known,
                                       double charactersPerPage) const {
    return BookArithmetic::added(
        BookArithmetic::added(base(section, known, charactersPerPage), std::max<std::int64_t>(page, 0)), 1);
}

// Takes the larger of the whole-text estimate and the last page of each known section, so no page
// of a known section is numbered above the total.
std::int64_t BookPageNumbering::total(const Known& known, double charactersPerPage) const {
    std::int64_t pages = 1;
    if (charactersPerPage > 0) {
        pages = BookArithmetic::truncated(std::ceil(static_cast<long double>(total_) / charactersPerPage));
    }
    // The known map in section order: each section's pages-before follow from the previous one's while the known
    // run goes on, so the whole map is read once.
    std::int64_t runBase = 0;
    std::optional<std::int64_t> previous;
    for (const auto& [section, count] : known) {
        if (!holds(section)) continue;
        // The entry before was the neighbouring section, so its pages-before plus its count is
        // what base would find by walking back again.
        if (section > 0 && previous == section - 1) {
            runBase = BookArithmetic::added(runBase, known.at(section - 1));
        } else {
            runBase = base(section, known, charactersPerPage);
        }
        previous = section;
        pages = std::max(pages, BookArithmetic::added(runBase, count));
    }
    return std::max<std::int64_t>(pages, 1);
}

// A section starting at 3000 with offset 500 in a book of 10000 units gives 0.35. The offset is
// not held to its section; only the final share is clamped.
double BookPageNumbering::fraction(std::int64_t section, std::int64_t characterInSection) const {
    if (total_ <= 0 || !holds(section)) return 0;
    const double at = static_cast<double>(starts[static_cast<std::size_t>(section)]) +
                      static_cast<double>(std::max<std::int64_t>(characterInSection, 0));
    return std::clamp(at / static_cast<double>(total_), 0.0, 1.0);
}

}  // namespace tolvex
