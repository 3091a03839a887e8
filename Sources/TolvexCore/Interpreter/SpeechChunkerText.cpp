/*
 * Indexes a text once and answers questions about its parts from the tables. The constructor
 * converts it to UTF-16, then fills sorted lists of character boundaries and letter runs and a
 * running count of non-space scalars, which the other methods search or subtract. A part that cuts
 * through a character or a run cannot be read off the tables, so characters() and letterRunCount()
 * then measure its slice afresh.
 */
#include "Interpreter/SpeechChunkerText.hpp"

#include <algorithm>
#include <iterator>

#include "Interpreter/Patterns.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

bool isWhitespaceUnit(char16_t unit) { return text::isWhitespace(unit); }  // every White_Space scalar is one unit

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

SpeechChunkerText::SpeechChunkerText(std::string_view text) : text_(text), utf16_(text::toUtf16WithOffsets(text)) {
    // The boundaries must be complete before the runs are read, because characterStart() and
    // characterEnd() search them to widen each run.
    for (std::size_t byte : text::graphemeBoundaries(text)) bounds_.push_back(positionOfByte(byte));
    for (const text::RegexMatch& match : Interpreter::Patterns::letterRun().allMatches(text)) {
        const Run found{match.groups[0]->utf16Begin, match.groups[0]->utf16End};
        matched_.push_back(found);
        const Run widened{characterStart(found.begin), characterEnd(found.end)};
        // Runs that only touch stay apart. For "e", a combining accent and "a", the pattern finds
        // [0,1) and [2,3); widened they are [0,2) and [2,3), still two runs.
        if (!runs_.empty() && widened.begin < runs_.back().end) {
            runs_.back().end = std::max(runs_.back().end, widened.end);
        } else {
            runs_.push_back(widened);
        }
    }
    // One entry more than there are units, so that a range may end at length(). "a b" gives 0, 1,
    // 1, 2, and the whole text counts 2 - 0 = 2.
    nonSpace_.reserve(length() + 1);
    nonSpace_.push_back(0);
    for (std::size_t at = 0; at < length(); ++at) {
        const char16_t unit = utf16_.units[at];
        // A surrogate pair counts once, at its first unit; no White_Space scalar lies outside the first plane.
        const bool counts = !isWhitespaceUnit(unit) &&
                            !(at > 0 && isHighSurrogate(utf16_.units[at - 1]) && unit >= 0xDC00 && unit <= 0xDFFF);
        nonSpace_.push_back(nonSpace_.back() + (counts ? 1 : 0));
    }
}

std::size_t SpeechChunkerText::characterStart(std::size_t index) const {
    // The step back from the first later boundary needs a boundary at or before the index, so the
    // list must begin with 0.
    return *std::prev(std::upper_bound(bounds_.begin(), bounds_.end(), std::min(index, length())));
}

std::size_t SpeechChunkerText::characterEnd(std::size_t index) const {
    return *std::lower_bound(bounds_.begin(), bounds_.end(), std::min(index, length()));
}

std::size_t SpeechChunkerText::nextCharacter(std::size_t index) const {
    // Strictly after the index, so the end of the text must not be passed: there would be no
    // boundary to read.
    return *std::upper_bound(bounds_.begin(), bounds_.end(), index);
}

std::string_view SpeechChunkerText::slice(std::size_t from, std::size_t to) const {
    const std::size_t begin = byteOffset(from);
    return text_.substr(begin, byteOffset(to) - begin);
}

std::size_t SpeechChunkerText::positionOfByte(std::size_t byte) const {
    const auto& offsets = utf16_.byteOffsets;
    // A byte inside a multi-byte character gives the position after it: with offsets 0, 2, 3 for
    // "éa", byte 1 gives position 1.
    return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
}

std::pair<std::size_t, std::size_t> SpeechChunkerText::trimmed(std::size_t from, std::size_t to) const {
    // A blank range comes back empty at its end, as the first loop moves `from` all the way to
    // `to`.
    to = std::min(to, length());
    while (from < to && isWhitespaceUnit(utf16_.units[from])) ++from;
    while (to > from && isWhitespaceUnit(utf16_.units[to - 1])) --to;
    return {from, to};
}

std::size_t SpeechChunkerText::characterOrdinal(std::size_t boundary) const {
    return static_cast<std::size_t>(std::lower_bound(bounds_.begin(), bounds_.end(), boundary) - bounds_.begin());
}

bool SpeechChunkerText::splitsLetterRun(std::size_t index) const {
    // Uses the runs before widening, as those are what the pattern would cut in a slice. A
    // position at a run's edge does not split it: for [2,5), 3 and 4 do, 2 and 5 do not.
    const auto after = std::upper_bound(matched_.begin(), matched_.end(), index,
                                        [](std::size_t at, const Run& run) { return at < run.begin; });
    return after != matched_.begin() && std::prev(after)->begin < index && index < std::prev(after)->end;
}

// Character breaks depend only on what comes before them, and a break keeps the pairing of regional indicators:
// so a part between two boundaries breaks where the whole text does.
bool SpeechChunkerText::cutsCleanly(std::size_t from, std::size_t to) const {
    return isCharacterBoundary(from) && isCharacterBoundary(to) && !splitsLetterRun(from) && !splitsLetterRun(to);
}

std::size_t SpeechChunkerText::characters(std::size_t from, std::size_t to) const {
    if (from >= to) return 0;
    if (!isCharacterBoundary(from) || !isCharacterBoundary(to)) return text::graphemeCount(slice(from, to));
    return characterOrdinal(to) - characterOrdinal(from);
}

std::size_t SpeechChunkerText::letterRunCount(std::size_t from, std::size_t to) const {
    if (from >= to) return 0;
    // The temporary index costs time in the length of the slice, and only its run list is read, so
    // this does not recurse.
    if (!cutsCleanly(from, to)) return SpeechChunkerText(slice(from, to)).letterRuns().size();
    // Counts from the first run starting at or after `from` up to the first one ending after `to`.
    // With runs [0,3), [4,6), [7,9) and the range [4,6), that is index 1 up to index 2: one run.
    const auto first = std::lower_bound(runs_.begin(), runs_.end(), from,
                                        [](const Run& run, std::size_t at) { return run.begin < at; });
    const auto last =
        std::upper_bound(first, runs_.end(), to, [](std::size_t at, const Run& run) { return at < run.end; });
    return static_cast<std::size_t>(std::max(last - first, std::ptrdiff_t{0}));
}

}  // namespace tolvex
