#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "Books/BookArithmetic.hpp"
#include "Books/BookDuration.hpp"
#include "Books/BookModel.hpp"
#include "Books/Reader/BookBookmarks.hpp"
#include "Books/Reader/BookPageNumbering.hpp"
#include "Books/Reader/BookPageSections.hpp"
#include "Books/Reader/BookPageTap.hpp"
#include "Books/Reader/BookReadingTranslation.hpp"
#include "support/BookStoredArguments.hpp"

// The page side of the reader model driven by one fuzz input (see BookStoredInput.hpp): each check runs its
// operations with arguments from the input and returns what broke a promise of theirs, or empty.
namespace tolvex::test {

// Sections in order, none empty, together covering each of `count` paragraphs once.
inline std::string storedSectionsProblem(const std::vector<BookPageSection>& sections, std::int64_t count) {
    std::int64_t next = 0;
    for (const BookPageSection& section : sections) {
        if (section.lowerBound != next) return "sections leave a gap or overlap";
        if (section.upperBound <= section.lowerBound) return "an empty section";
        next = section.upperBound;
    }
    return next == count ? std::string() : "sections do not reach the last paragraph";
}

inline std::string storedNumberingProblem(const std::vector<BookParagraph>& paragraphs,
                                          const std::vector<BookPageSection>& sections, BookStoredArguments& args) {
    const BookPageNumbering numbering(paragraphs, sections);
    BookPageNumbering::Known known;
    for (std::size_t entries = args.count(8); entries > 0; --entries) known[args.integer()] = args.integer();
    const double perPage = args.flag() ? numbering.charactersPerPage(known).value_or(0) : args.real();
    const std::int64_t section = args.integer();
    (void)numbering.number(section, args.integer(), known, perPage);
    if (numbering.total(known, perPage) < 1) return "a total below 1";
    const double fraction = numbering.fraction(section, args.integer());
    if (!(fraction >= 0 && fraction <= 1)) return "a fraction outside 0 to 1";
    return {};
}

inline std::string storedPagesProblem(const std::vector<BookParagraph>& paragraphs, BookStoredArguments& args) {
    const std::int64_t maxCharacters = args.flag() ? BookPageSections::maxCharacters : args.integer();
    const std::vector<BookPageSection> sections = BookPageSections::split(paragraphs, maxCharacters);
    if (std::string problem = storedSectionsProblem(sections, std::ssize(paragraphs)); !problem.empty()) return problem;
    const std::int64_t found = BookPageSections::section(args.integer(), sections);
    if (found < 0 || found >= std::max<std::int64_t>(std::ssize(sections), 1)) return "a section outside the list";
    if (std::string problem = storedNumberingProblem(paragraphs, sections, args); !problem.empty()) return problem;
    // A caller's sections, which may reach past the paragraphs or run backwards.
    std::vector<BookPageSection> given(args.count(8));
    for (BookPageSection& section : given) section = {args.integer(), args.integer()};
    return storedNumberingProblem(paragraphs, given, args);
}

// The translation order: every unit once, each within the book. The screen stays small, as callers keep it.
inline std::string storedOrderProblem(BookStoredArguments& args) {
    const std::int64_t first = args.integer();
    const std::int64_t last = BookArithmetic::added(first, static_cast<std::int64_t>(args.count(64)));
    const std::int64_t count = args.integer();
    const auto pagesAhead = static_cast<std::int64_t>(args.count(8)) - 2;
    std::vector<std::int64_t> headings(args.count(16));
    for (std::int64_t& heading : headings) heading = args.integer();
    std::unordered_set<std::int64_t> seen;
    for (const std::int64_t unit : BookReadingTranslation::order(first, last, count, pagesAhead, headings)) {
        if (unit < 0 || unit >= count) return "a unit outside the book";
        if (!seen.insert(unit).second) return "a unit listed twice";
    }
    return {};
}

inline std::string storedBookmarksProblem(const std::vector<BookParagraph>& paragraphs, const BookBookmark& stored,
                                          BookStoredArguments& args) {
    if (bookBookmarkFromJson(toJson(stored)) != stored) return "a bookmark changed through its stored form";
    const BookPosition at = args.flag() ? stored.position : BookPosition{args.integer(), args.integer()};
    (void)BookBookmarks::snippet(paragraphs, at, args.integer());
    std::vector<BookBookmark> list;
    for (std::size_t count = args.count(6); count > 0; --count)
        list = BookBookmarks::adding({stored.id, {args.integer(), args.integer()}, stored.created, {}}, list);
    const std::vector<BookBookmark> added = BookBookmarks::adding(stored, list);
    if (!std::ranges::is_sorted(added, {}, &BookBookmark::position)) return "bookmarks out of order";
    const BookPosition from{args.integer(), args.integer()};
    const std::optional<BookPosition> to =
        args.flag() ? std::nullopt : std::optional(BookPosition{args.integer(), args.integer()});
    for (const BookBookmark& bookmark : BookBookmarks::on(from, to, added)) {
        if (bookmark.position < from || (to && !(bookmark.position < *to))) return "a bookmark off its page";
    }
    return {};
}

inline std::string storedReadingProblem(const ParsedBook& book, BookStoredArguments& args) {
    (void)BookPageTaps::zone(args.real(), args.real(), BookPageTaps::isRightToLeft(book.detectedLanguage));
    const std::int64_t bodyStart = args.flag() ? book.bodyStartIndex : args.integer();
    const std::int64_t seconds = BookDuration::estimateSeconds(book.paragraphs, bodyStart, book.detectedLanguage);
    if (seconds < 0) return "a negative reading time";
    const std::optional<std::int64_t> total = args.flag() ? std::optional(seconds) : std::optional(args.integer());
    const auto remaining = BookDuration::remainingSeconds(args.flag() ? std::nullopt : total, args.real(), args.real());
    (void)BookDuration::format(remaining.value_or(args.integer()));
    (void)BookDuration::charactersPerSecond(args.text());
    return storedOrderProblem(args);
}

}  // namespace tolvex::test
