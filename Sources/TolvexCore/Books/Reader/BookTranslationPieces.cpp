#include "Books/Reader/BookTranslationPieces.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "Books/BookArithmetic.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookTranslationPieces {
namespace {

bool isOneOf(std::string_view character, std::initializer_list<std::string_view> set) {
    return std::ranges::find(set, character) != set.end();
}

bool isSentenceEnd(std::string_view c) { return isOneOf(c, {".", "!", "?", "…", "。", "！", "？", "؟", "।"}); }
bool isClauseEnd(std::string_view c) { return isOneOf(c, {",", ";", ":", "—", "–", "，", "；", "：", "、", "،"}); }
bool isCloser(std::string_view c) { return isOneOf(c, {"\"", "'", "»", "”", "’", ")", "]", "」", "』", "）"}); }
// Scripts written without spaces end a sentence or clause right after the mark.
bool isUnspacedEnd(std::string_view c) { return isOneOf(c, {"。", "！", "？", "，", "；", "：", "、"}); }

bool startsWithWhitespace(std::string_view c) {
    return !c.empty() && text::isWhitespace(text::codePointAt(c, 0).value);
}

// The translation as a sequence of characters.
class Characters {
public:
    explicit Characters(std::string_view text) : text(text), bounds(text::graphemeBoundaries(text)) {}

    std::int64_t count() const { return std::ssize(bounds) - 1; }
    std::string_view at(std::int64_t index) const {
        const auto i = static_cast<std::size_t>(index);
        return text.substr(bounds[i], bounds[i + 1] - bounds[i]);
    }
    // Characters `from` to `to` (clamped, never reversed), trimmed.
    std::string piece(std::int64_t from, std::int64_t to) const {
        const auto start = static_cast<std::size_t>(std::clamp<std::int64_t>(from, 0, count()));
        const auto end =
            static_cast<std::size_t>(std::clamp<std::int64_t>(to, static_cast<std::int64_t>(start), count()));
        return text::trimmed(text.substr(bounds[start], bounds[end] - bounds[start]));
    }

private:
    std::string_view text;
    std::vector<std::size_t> bounds;
};

// Positions a piece may end before, in text order, best kind first.
struct Candidates {
    std::vector<std::int64_t> sentences;
    std::vector<std::int64_t> clauses;
    std::vector<std::int64_t> spaces;
};

Candidates candidatesIn(const Characters& characters) {
    Candidates found;
    const std::int64_t count = characters.count();
    for (std::int64_t i = 0; i < count;) {
        const std::string_view trigger = characters.at(i);
        const bool sentence = isSentenceEnd(trigger);
        if (sentence || isClauseEnd(trigger)) {
            std::int64_t k = i + 1;
            while (k < count && (isSentenceEnd(characters.at(k)) || isCloser(characters.at(k)))) ++k;
            if (k >= count) break;
            if (startsWithWhitespace(characters.at(k)) || isUnspacedEnd(trigger)) {
                (sentence ? found.sentences : found.clauses).push_back(k);
            }
            i = k;
            continue;
        }
        if (i > 0 && startsWithWhitespace(trigger)) found.spaces.push_back(i);
        ++i;
    }
    return found;
}

// The candidate nearest the target within `first` to `last` (inclusive); on a tie the earlier one.
std::optional<std::int64_t> nearest(const std::vector<std::int64_t>& list, std::int64_t target, std::int64_t first,
                                    std::int64_t last) {
    const auto begin = std::ranges::lower_bound(list, first);
    const auto end = std::upper_bound(begin, list.end(), last);
    if (begin == end) return std::nullopt;
    const auto after = std::lower_bound(begin, end, target);
    if (after == begin) return *after;
    if (after == end || target - *std::prev(after) <= *after - target) return *std::prev(after);
    return *after;
}

// How far from its target a cut may move to a candidate: 45% of the part's share, at least 24.
std::int64_t toleranceFor(std::int64_t share) {
    const std::int64_t tolerance = BookArithmetic::truncated(share * 0.45L);
    return tolerance < 25 ? 24 : tolerance;
}

// The best candidate after `previous` and before `upper` within the tolerance of the target, or a hard cut there.
std::int64_t cutNear(const Candidates& candidates, std::int64_t target, std::int64_t tolerance, std::int64_t previous,
                     std::int64_t upper) {
    const std::int64_t first = std::max(previous + 1, target - tolerance);
    const std::int64_t last = std::min(upper - 1, target + tolerance);
    for (const auto* list : {&candidates.sentences, &candidates.clauses, &candidates.spaces}) {
        if (const std::optional<std::int64_t> found = nearest(*list, target, first, last)) return *found;
    }
    return std::min(upper - 1, std::max(target, previous + 1));
}

}  // namespace

std::vector<std::string> blocks(const std::vector<std::string>& texts, std::int64_t limit) {
    std::vector<std::string> made;
    std::string block;
    std::int64_t length = 0;
    for (const std::string& text : texts) {
        if (text.empty()) continue;
        const auto textLength = static_cast<std::int64_t>(text::graphemeCount(text));
        if (block.empty()) {
            block = text;
            length = textLength;
        } else if (length + 1 + textLength > limit) {
            made.push_back(std::move(block));
            block = text;
            length = textLength;
        } else {
            block += ' ';
            block += text;
            length += 1 + textLength;
        }
    }
    if (!block.empty()) made.push_back(std::move(block));
    return made;
}

std::vector<std::string> cut(std::string_view translation, const std::vector<std::int64_t>& parts,
                             std::int64_t before) {
    const std::string trimmed = text::trimmed(translation);
    const Characters characters(trimmed);
    const std::int64_t count = characters.count();
    if (parts.empty() || count == 0) return std::vector<std::string>(parts.size());
    // Sums of outside lengths are taken as long doubles, which hold every 64-bit value and never overflow.
    long double total = before;
    for (const std::int64_t part : parts) total += part;
    const long double denominator = total > 0 ? total : 1;
    const Candidates candidates = candidatesIn(characters);
    const auto n = std::ssize(parts);
    std::vector<std::int64_t> cuts;
    cuts.reserve(parts.size());
    std::int64_t previous = -1;
    long double partStart = before;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t part = parts[static_cast<std::size_t>(i)];
        const std::int64_t upper = count - (n - i) + 1;
        std::int64_t chosen = 0;
        if (i > 0 || before != 0) {
            if (previous + 1 >= upper) {
                // No room left: an empty piece, and the next part starts from the same place.
                cuts.push_back(std::clamp<std::int64_t>(previous, 0, count));
                partStart += part;
                continue;
            }
            // Kept within ±2^62 so that the window around the target stays in range.
            constexpr long double reach = 4611686018427387904.0L;
            const std::int64_t target =
                BookArithmetic::rounded(std::clamp(partStart / denominator * count, -reach, reach));
            const std::int64_t share = BookArithmetic::truncated(
                std::clamp(part * static_cast<long double>(count) / denominator, -reach, reach));
            chosen = cutNear(candidates, target, toleranceFor(share), previous, upper);
        }
        cuts.push_back(chosen);
        previous = chosen;
        partStart += part;
    }
    std::vector<std::string> pieces;
    pieces.reserve(parts.size());
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        pieces.push_back(characters.piece(cuts[i], i + 1 < cuts.size() ? cuts[i + 1] : count));
    }
    return pieces;
}

}  // namespace tolvex::BookTranslationPieces
