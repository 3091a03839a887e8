/*
 * Finds a folded query in folded paragraphs and reports each match with its word position and
 * trimmed context. Matching runs on the folded text, but the ranges it gives are byte ranges of
 * the paragraph, from which the hit's strings are cut. Context lengths are counted in
 * user-perceived characters, so a table of character starts translates between bytes and
 * characters. The same context helpers serve callers that have only a text and a byte offset.
 */
#include "Books/Reader/BookSearch.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

#include "Books/BookText.hpp"
#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/FoldedText.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookSearch {

namespace {

constexpr std::size_t searchContextBefore = 40;
constexpr std::size_t searchContextAfter = 70;

// Character starts of a paragraph, then its length, with the index of the character starting at a byte.
struct SearchCharacters {
    std::vector<std::size_t> bounds;

    explicit SearchCharacters(std::string_view text) : bounds(text::graphemeBoundaries(text)) {}
    std::size_t count() const { return bounds.size() - 1; }
    // The character that holds the byte; the count at the end.
    std::size_t indexAt(std::size_t byte) const {
        // The first bound is 0, so the search never stops at the beginning. With bounds 0, 1, 3,
        // 4, byte 2 lies in character 1, and byte 4, the end, gives 3, the count.
        return static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), byte) - bounds.begin()) - 1;
    }
};

bool isSearchSpace(std::string_view text, std::size_t begin) {
    return text::isWhitespace(text::codePointAt(text, begin).value);
}

// `end` should be a character start, since the text is cut exactly there; both callers see to
// that.
std::string contextBeforeAt(std::string_view text, const SearchCharacters& characters, std::size_t end) {
    const std::size_t index = characters.indexAt(end);
    if (index <= searchContextBefore) return std::string(text.substr(0, end));
    std::size_t from = index - searchContextBefore;
    // The cut moves forward past the first space, so the context does not open with a broken word.
    // For a match at character 100 the scan starts at 60; a space at 63 makes the context start at
    // 64. Without a space it stays at 60, inside a word.
    for (std::size_t at = from; at < index; ++at) {
        if (!isSearchSpace(text, characters.bounds[at])) continue;
        from = at + 1;
        break;
    }
    const std::size_t begin = characters.bounds[from];
    return "…" + std::string(text.substr(begin, end - begin));
}

std::string contextAfterAt(std::string_view text, const SearchCharacters& characters, std::size_t start) {
    const std::size_t index = characters.indexAt(start);
    if (characters.count() - index <= searchContextAfter) return std::string(text.substr(start));
    std::size_t to = index + searchContextAfter;
    // Scans backwards and leaves out the space it finds. From character 10 the limit is 80; a
    // space at 77 ends the context after character 76. If the only space is character 10 itself,
    // just the ellipsis remains.
    for (std::size_t at = to; at > index; --at) {
        if (!isSearchSpace(text, characters.bounds[at - 1])) continue;
        to = at - 1;
        break;
    }
    return std::string(text.substr(start, characters.bounds[to] - start)) + "…";
}

// The word holding byte `at`: the last one starting at or before it.
std::int64_t searchWordHolding(const std::vector<BookWord>& words, std::size_t at) {
    // The binary search needs the words in text order. With words starting at bytes 0, 4 and 9,
    // byte 6 finds the one at 9 and steps back to the one at 4; a byte before the first word gives
    // 0.
    const auto after = std::upper_bound(words.begin(), words.end(), at, [](std::size_t byte, const BookWord& word) {
        return byte < word.range.lowerBound;
    });
    return after == words.begin() ? 0 : std::prev(after)->index;
}

// Whether a one-character query is a word of its own: a Chinese or Japanese letter, in scripts that put no spaces
// between words and write many words with one character; elsewhere one letter would match nearly everywhere.
bool isWordOnItsOwn(std::string_view character) {
    const char32_t first = text::codePointAt(character, 0).value;
    return CJK::isCJK(first) && text::isLetter(first);
}

}  // namespace

Result find(std::string_view query, const std::vector<BookParagraph>& paragraphs, std::int64_t maxHits) {
    const std::string trimmed = text::trimmed(query);
    const std::string needle = text::folded(trimmed);
    Result result;
    if (needle.empty()) return result;
    // Counts the characters of the query as typed, not of its folded form, which can be longer:
    // "ß" is one character and finds nothing.
    if (text::graphemeCount(trimmed) < 2 && !isWordOnItsOwn(trimmed)) return result;
    text::CharacterFolds folds;
    for (std::size_t index = 0; index < paragraphs.size(); ++index) {
        const std::string& paragraph = paragraphs[index].text;
        // Skipped paragraphs still count in `index`, so a hit's position is the place in the
        // caller's list.
        if (paragraph.empty()) continue;
        const text::FoldedText folded(paragraph, folds);
        std::optional<std::vector<BookWord>> words;
        std::optional<SearchCharacters> characters;
        std::size_t from = 0;
        while (const auto range = folded.find(needle, from)) {
            // Tested after a match is found and before it is stored, so a cap of 0 returns no hits
            // but still sets `more` when something matches.
            if (maxHits >= 0 && static_cast<std::int64_t>(result.hits.size()) >= maxHits) {
                result.more = true;
                return result;
            }
            // Split only at the first match, so paragraphs without one cost no word or character
            // tables. Both are made together because every hit needs both.
            if (!words) words = BookText::words(paragraph), characters.emplace(paragraph);
            result.hits.push_back(
                {BookPosition::at(static_cast<std::int64_t>(index), searchWordHolding(*words, range->begin)),
                 contextBeforeAt(paragraph, *characters, range->begin),
                 paragraph.substr(range->begin, range->end - range->begin),
                 contextAfterAt(paragraph, *characters, range->end)});
        }
    }
    return result;
}

std::string aroundUpTo(std::string_view text, std::size_t end) {
    const SearchCharacters characters(text);
    // An offset past the end is first cut to the text's size, then moved back to a character
    // start.
    return contextBeforeAt(text, characters, characters.bounds[characters.indexAt(std::min(end, text.size()))]);
}

std::string aroundFrom(std::string_view text, std::size_t start) {
    const SearchCharacters characters(text);
    return contextAfterAt(text, characters, characters.bounds[characters.indexAt(std::min(start, text.size()))]);
}

}  // namespace tolvex::BookSearch

// Mixes the same four fields that equality compares, so equal hits have equal hashes.
std::size_t std::hash<tolvex::BookSearchHit>::operator()(const tolvex::BookSearchHit& hit) const noexcept {
    std::size_t seed = std::hash<tolvex::BookPosition>{}(hit.position);
    seed = tolvex::bookHashMix(seed, std::hash<std::string>{}(hit.before));
    seed = tolvex::bookHashMix(seed, std::hash<std::string>{}(hit.match));
    return tolvex::bookHashMix(seed, std::hash<std::string>{}(hit.after));
}

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const BookSearchHit& bookSearchHit) {
    return FieldPrinter(out)("position", bookSearchHit.position)("before", bookSearchHit.before)(
               "match", bookSearchHit.match)("after", bookSearchHit.after)
        .done();
}

}  // namespace tolvex
