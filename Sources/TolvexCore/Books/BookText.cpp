/*
 * Splits text into words and bounded pieces, maps UTF-16 offsets to words, recognises headings,
 * front matter and rights notices, and prepares text for narration. Word and piece splitting first
 * compute the character boundaries and then work with character indexes, turning them back into
 * byte offsets only to take substrings, so no cut falls inside a character. Offset lookup has to
 * bridge two units, because words carry UTF-8 byte ranges while callers pass UTF-16 offsets. The
 * recognisers compare lowercased text or match without regard to case, against fixed lists in
 * Russian and English.
 */
#include "Books/BookText.hpp"

#include <algorithm>
#include <array>
#include <ostream>

#include "Books/NarrationMarks.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookText {

namespace {

// The characters of a text with, for each, whether it is white space (by its first scalar).
struct Characters {
    std::vector<std::size_t> bounds;  // byte offset of each character, then the text's size
    // The last bound is an end marker and not a character, so five characters have six bounds.
    std::size_t count() const { return bounds.size() - 1; }
};

bool isSpaceAt(std::string_view text, const Characters& characters, std::size_t index) {
    return text::isWhitespace(text::codePointAt(text, characters.bounds[index]).value);
}

std::string_view characterAt(std::string_view text, const Characters& characters, std::size_t index) {
    return text.substr(characters.bounds[index], characters.bounds[index + 1] - characters.bounds[index]);
}

bool endsSentence(std::string_view character) {
    static constexpr std::array<std::string_view, 6> marks{".", "!", "?", "…", "»", "\""};
    return std::ranges::find(marks, character) != marks.end();
}

// Where a piece of the rest [start, start + limit) is cut, as a character index.
std::size_t cutOf(std::string_view text, const Characters& characters, std::size_t start, std::size_t limit) {
    // Both searches run backwards over the same window and take the last match. With start 0 and
    // limit 2400, `low` is 800 and the indexes tried are 2399 down to 800; a break before that is
    // ignored, which avoids very short pieces.
    const std::size_t low = start + limit / 3;
    for (std::size_t at = start + limit; at-- > low;) {
        // The cut falls on the white space, so the closing mark stays with the earlier piece. `at
        // != start` matters when the limit is under 3 and `low` equals `start`: without it, `at -
        // 1` would look before the piece, or wrap below 0.
        if (at != start && isSpaceAt(text, characters, at) && endsSentence(characterAt(text, characters, at - 1)))
            return at;
    }
    for (std::size_t at = start + limit; at-- > low;)
        if (isSpaceAt(text, characters, at)) return at;
    // No break in the window: the piece is cut at the full limit, between two characters.
    return start + limit;
}

std::string trimmedRange(std::string_view text, const Characters& characters, std::size_t from, std::size_t to) {
    return text::trimmed(text.substr(characters.bounds[from], characters.bounds[to] - characters.bounds[from]));
}

// At the start of the text the word must be followed by a space or the end, so "cover art" matches
// "cover" and "coverage" does not. Further on, a space must stand before it.
bool containsWord(const std::string& text, std::string_view word) {
    return text == word || (text.starts_with(word) && text.size() > word.size() && text[word.size()] == ' ') ||
           text.find(" " + std::string(word)) != std::string::npos;
}

}  // namespace

// Ranges count bytes, not characters: "Да, он" gives "Да," at [0, 5) and "он" at [6, 10), since
// each Cyrillic letter takes two bytes.
std::vector<BookWord> words(std::string_view text) {
    const Characters characters{text::graphemeBoundaries(text)};
    std::vector<BookWord> found;
    std::size_t index = 0;
    while (index < characters.count()) {
        if (isSpaceAt(text, characters, index)) {
            ++index;
            continue;
        }
        const std::size_t first = index;
        while (index < characters.count() && !isSpaceAt(text, characters, index)) ++index;
        const BookWord::Range range{characters.bounds[first], characters.bounds[index]};
        found.push_back({static_cast<std::int64_t>(found.size()), range,
                         std::string(text.substr(range.lowerBound, range.upperBound - range.lowerBound))});
    }
    return found;
}

std::int64_t wordIndex(std::int64_t utf16Offset, std::string_view text,
                       const std::optional<std::vector<BookWord>>& givenWords) {
    const std::vector<BookWord> computed = givenWords ? std::vector<BookWord>() : words(text);
    const std::vector<BookWord>& list = givenWords ? *givenWords : computed;
    if (list.empty()) return 0;
    // Byte offsets become UTF-16 offsets in one walk, since the words come in text order.
    std::size_t byte = 0;
    std::int64_t unit = 0;
    // `byte` and `unit` persist between calls and only move forward, so targets must not decrease.
    // A smaller one would get the count already reached.
    const auto unitsAt = [&](std::size_t target) {
        while (byte < target && byte < text.size()) {
            const text::CodePoint point = text::codePointAt(text, byte);
            byte += point.length;
            unit += point.value > 0xFFFF ? 2 : 1;
        }
        return unit;
    };
    std::int64_t length = 0;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) { length += point.value > 0xFFFF ? 2 : 1; });
    // A negative offset is read as the start of the text and one that is too large as its end,
    // which leads to the last word.
    const std::int64_t offset = std::clamp<std::int64_t>(utf16Offset, 0, length);
    std::int64_t previousEnd = 0;
    for (std::size_t at = 0; at < list.size(); ++at) {
        const std::int64_t start = unitsAt(list[at].range.lowerBound);
        const std::int64_t end = unitsAt(list[at].range.upperBound);
        if (offset >= start && offset < end) return list[at].index;
        if (offset < start) {
            if (at == 0) return list[0].index;
            // The earlier word's distance is taken to its last unit, hence the + 1. For words at
            // [0, 2) and [5, 7), offset 3 is 2 away from both and goes to the earlier word; offset
            // 4 is 3 away against 1 and goes to the later.
            return offset - previousEnd + 1 <= start - offset ? list[at - 1].index : list[at].index;
        }
        previousEnd = end;
    }
    // The offset lies at or after the end of the last word, as in trailing white space.
    return list.back().index;
}

std::vector<std::string> splitLongParagraph(std::string_view text, std::int64_t maxCharacters) {
    const Characters characters{text::graphemeBoundaries(text)};
    if (maxCharacters <= 0 || characters.count() <= static_cast<std::size_t>(maxCharacters)) return {std::string(text)};
    const auto limit = static_cast<std::size_t>(maxCharacters);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // More than `limit` characters remain on each pass, so every index the cut search tries lies
    // inside the text.
    while (characters.count() - start > limit) {
        const std::size_t cut = cutOf(text, characters, start, limit);
        // Leading white space alone can fill a piece, which trimming then empties.
        if (std::string piece = trimmedRange(text, characters, start, cut); !piece.empty())
            pieces.push_back(std::move(piece));
        // The next piece starts on visible text. This also guarantees progress when the cut equals
        // `start`, because that happens only on white space, which is skipped here.
        start = cut;
        while (start < characters.count() && isSpaceAt(text, characters, start)) ++start;
    }
    // Nothing is left when the skipped white space ran to the end of the text.
    if (std::string rest = trimmedRange(text, characters, start, characters.count()); !rest.empty())
        pieces.push_back(std::move(rest));
    return pieces;
}

bool looksLikeHeading(std::string_view text) {
    static const text::Regex heading(
        "^(?:глава|часть|раздел|книга|пролог|эпилог|введение|предисловие|chapter|part|section|prologue|epilogue|"
        "introduction)\\b",
        text::RegexOption::caseInsensitive);
    const std::size_t count = text::graphemeCount(text);
    // The word boundary in the pattern lets "Part 2" through but not "Particle". The upper limit
    // keeps out long paragraphs that merely open with such a word.
    return count >= 2 && count <= 90 && heading.search(text);
}

bool isFrontMatterTitle(std::string_view text) {
    static constexpr std::array<std::string_view, 31> titles{"cover",
                                                             "title page",
                                                             "titlepage",
                                                             "copyright",
                                                             "colophon",
                                                             "dedication",
                                                             "epigraph",
                                                             "table of contents",
                                                             "contents",
                                                             "toc",
                                                             "imprint",
                                                             "acknowledgments",
                                                             "acknowledgements",
                                                             "about the author",
                                                             "also by",
                                                             "praise for",
                                                             "frontmatter",
                                                             "half title",
                                                             "обложка",
                                                             "титул",
                                                             "титульный",
                                                             "содержание",
                                                             "оглавление",
                                                             "выходные данные",
                                                             "аннотация",
                                                             "посвящение",
                                                             "благодарности",
                                                             "от автора",
                                                             "предисловие издателя",
                                                             "об авторе",
                                                             "правовая информация"};
    // The titles are stored in lower case, so the text must be lowered and stripped of outer white
    // space before comparing.
    const std::string lowered = text::trimmed(text::lowercased(text));
    if (lowered.empty()) return false;
    return std::ranges::any_of(titles, [&](std::string_view title) { return containsWord(lowered, title); });
}

bool isCopyrightOrCatalogText(std::string_view text) {
    static constexpr std::array<std::string_view, 9> markers{
        "isbn", "удк", "ббк", "©", "copyright", "all rights reserved", "все права защищены", "printed in", "issn"};
    const std::string lowered = text::lowercased(text);
    // Markers match anywhere, even inside a longer word, so "ISBN:" and "(ISBN" both count.
    return std::ranges::any_of(markers,
                               [&](std::string_view marker) { return lowered.find(marker) != std::string::npos; });
}

std::string cleanForNarration(std::string_view text, bool skipFootnotes) {
    std::string cleaned(text);
    if (skipFootnotes) {
        cleaned = NarrationMarks::withoutFootnotes(cleaned);
        cleaned = NarrationMarks::withoutRunsFrom(cleaned, {"https://", "http://"});
        cleaned = NarrationMarks::withoutRunsFrom(cleaned, {"www."});
    }
    // Runs last, because removing markers and addresses can leave gaps; splitting at white space
    // and joining with single spaces closes them. Without `skipFootnotes` this is the only change
    // made.
    return text::joined(text::whitespaceWords(cleaned), " ");
}

}  // namespace tolvex::BookText

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const BookWord& bookWord) {
    return FieldPrinter(out)("index", bookWord.index)("range", bookWord.range)("text", bookWord.text).done();
}

std::ostream& operator<<(std::ostream& out, const BookWord::Range& range) {
    return FieldPrinter(out)("lowerBound", range.lowerBound)("upperBound", range.upperBound).done();
}

}  // namespace tolvex
