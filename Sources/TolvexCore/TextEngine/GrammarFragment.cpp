#include "TextEngine/GrammarFragment.hpp"

#include <unicode/utf16.h>

#include <algorithm>

#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/TokenPatterns.hpp"

namespace tolvex::TextAssist {

namespace {

// The automatic check looks no further back than this on a long line.
constexpr long lookBehind = 420;
// A fragment needs at least this many letters (UTF-16 units) to be worth a check.
constexpr std::size_t minLetters = 6;

const text::Regex& sentenceEndRegex() {
    static const text::Regex pattern = JSCompat::regex("[.!?…]+\\s+");
    return pattern;
}

const text::Regex& letterRegex() {
    static const text::Regex pattern = JSCompat::regex("\\p{L}");
    return pattern;
}

// Every line break is a single unit of the Basic Multilingual Plane.
bool isLineBreak(char16_t unit) { return text::isNewline(unit); }

// A text in UTF-16 units, with the byte offsets of its UTF-8 form.
struct Units {
    std::string_view utf8;
    text::Utf16WithOffsets field;

    explicit Units(std::string_view text) : utf8(text), field(text::toUtf16WithOffsets(text)) {}

    const std::u16string& units() const { return field.units; }
    long length() const { return static_cast<long>(field.units.size()); }
    std::size_t byteAt(long unit) const { return field.byteOffsets[static_cast<std::size_t>(unit)]; }

    std::string slice(long from, long to) const {
        return std::string(utf8.substr(byteAt(from), byteAt(to) - byteAt(from)));
    }

    TextFragment fragment(long from, long to) const { return {from, to, slice(from, to)}; }

    // Just past the last line break before `at`; 0 when there is none.
    long lineStart(long at) const {
        while (at > 0 && !isLineBreak(units()[static_cast<std::size_t>(at - 1)])) --at;
        return at;
    }

    // The first line break at or after `at`; the length when there is none.
    long lineEnd(long at) const {
        while (at < length() && !isLineBreak(units()[static_cast<std::size_t>(at)])) ++at;
        return at;
    }

    // The start of the character (grapheme cluster) that holds unit `at`, among the characters that begin at
    // `from`, itself the start of one.
    long characterStart(long from, long at) const {
        const std::size_t base = byteAt(from);
        const auto boundaries = text::graphemeBoundaries(utf8.substr(base));
        const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), byteAt(at) - base);
        return static_cast<long>(text::byteOffsetToUtf16Offset(utf8, base + *std::prev(after)));
    }
};

long commonPrefix(const std::u16string& a, const std::u16string& b) {
    return static_cast<long>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// The units of `from` between two offsets, as UTF-8; the offsets never split a surrogate pair.
std::string units(const std::u16string& from, long begin, long end) {
    return text::fromUtf16(
        std::u16string_view(from).substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

}  // namespace

TextFragment onDemandFragment(std::string_view text, long cursor, long selLength, bool windowed, long maxChars) {
    const Units field(text);
    const long length = field.length();
    const long caret = std::clamp(cursor, 0L, length);
    if (selLength >= 1) return field.fragment(std::max(caret - selLength, 0L), caret);
    const bool oneLine = std::none_of(field.units().begin(), field.units().end(), isLineBreak);
    if (length <= maxChars && !windowed && oneLine) return field.fragment(0, length);

    const long lineStart = field.lineStart(caret);
    long end = std::min(lineStart + maxChars, field.lineEnd(caret));
    if (end <= lineStart) return field.fragment(lineStart, lineStart);
    if (end < length) end = std::max(field.characterStart(lineStart, end), lineStart);
    return field.fragment(lineStart, end);
}

bool onDemandPastesOverSelection(const TextFragment& fragment, long selLength, bool selectionOnly) {
    if (selectionOnly) return true;
    if (selLength <= 0) return false;
    bool spansLines = false;
    text::forEachCodePoint(
        fragment.text, [&](const text::CodePoint& point) { spansLines = spansLines || text::isNewline(point.value); });
    return spansLines;
}

std::optional<TextFragment> selectGrammarFragment(std::string_view text, long cursor) {
    const Units field(text);
    if (field.length() == 0 || cursor <= 0 || cursor > field.length()) return std::nullopt;
    long start = field.lineStart(cursor);
    if (cursor - start > lookBehind) {
        long window = cursor - lookBehind;
        // UTF-8 cannot hold half a surrogate pair: the window begins with the next whole code point.
        if (U16_IS_TRAIL(field.units()[static_cast<std::size_t>(window)])) ++window;
        const std::size_t from = field.byteAt(window);
        const std::size_t to = field.byteAt(cursor);
        auto first = sentenceEndRegex().firstMatch(text, from, to);
        if (!first) first = whitespaceRunRegex().firstMatch(text, from, to);
        start = first ? static_cast<long>(first->groups[0]->utf16End) : window;
    }

    TextFragment fragment = field.fragment(start, cursor);
    if (tokenRegex().allMatches(fragment.text).size() < 2) return std::nullopt;
    std::size_t letters = 0;
    for (const auto& match : letterRegex().allMatches(fragment.text))
        letters += match.groups[0]->utf16End - match.groups[0]->utf16Begin;
    if (letters < minLetters) return std::nullopt;
    return fragment;
}

ReplacementPlan planTailReplacement(long start, std::string_view oldText, std::string_view newText) {
    const Units before(oldText);
    const std::u16string after = text::toUtf16(newText);
    // The old characters from the first change on are deleted by keystrokes, so the edit begins at a character's
    // start: a character changed only in its second half (an emoji's low surrogate, an accent, the last member
    // of an emoji sequence) is deleted and typed again whole.
    const long prefix = before.characterStart(0, commonPrefix(before.units(), after));
    const std::string replaced = before.slice(prefix, before.length());
    return {start + prefix, before.length() - prefix, static_cast<long>(text::graphemeCount(replaced)),
            units(after, prefix, static_cast<long>(after.size()))};
}

ReplacementPlan planRangeReplacement(long start, std::string_view oldText, std::string_view newText) {
    const std::u16string before = text::toUtf16(oldText);
    const std::u16string after = text::toUtf16(newText);
    const long a = static_cast<long>(before.size());
    const long b = static_cast<long>(after.size());
    const auto old = [&](long at) { return before[static_cast<std::size_t>(at)]; };

    long prefix = commonPrefix(before, after);
    long suffix = 0;
    if (a - prefix >= 1) {
        const long most = std::min(a - prefix, b - prefix);
        while (suffix < most && old(a - 1 - suffix) == after[static_cast<std::size_t>(b - 1 - suffix)]) ++suffix;
    }
    if (prefix > 0 && U16_IS_LEAD(old(prefix - 1))) --prefix;
    if (suffix > 0 && U16_IS_TRAIL(old(a - suffix))) --suffix;

    long rangeStart = prefix;
    if (a - prefix == suffix) {
        // A pure insertion: take in one old character next to it.
        if (prefix > 0) {
            const bool pairBefore = prefix >= 2 && U16_IS_LEAD(old(prefix - 2)) && U16_IS_TRAIL(old(prefix - 1));
            rangeStart = prefix == 1 ? 0 : prefix - (pairBefore ? 2 : 1);
        } else if (suffix > 0) {
            suffix = suffix == 1 ? 0 : suffix - (U16_IS_TRAIL(old(a - suffix + 1)) ? 2 : 1);
        }
    }
    return {start + rangeStart, a - rangeStart - suffix, -1, units(after, rangeStart, b - suffix)};
}

std::optional<long> caretAfterReplacement(const ReplacementPlan& plan, long caret) {
    const long typed = static_cast<long>(text::utf16Length(plan.insertText));
    long moved = caret;
    if (caret >= plan.start + plan.length)
        moved = caret + typed - plan.length;
    else if (caret > plan.start)
        return std::nullopt;
    if (moved == plan.start + typed) return std::nullopt;
    return moved;
}

}  // namespace tolvex::TextAssist
