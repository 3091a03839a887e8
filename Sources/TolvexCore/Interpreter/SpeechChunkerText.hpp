#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Text/Utf16.hpp"

namespace tolvex {

// A text as the speech chunker reads it, indexed once: the UTF-16 positions where its characters start, its runs
// of letters and digits, and a running count of its non-space scalars. A part of it is then measured as a text of
// its own in logarithmic time, so that cutting a long text stays linear in its length. Positions are UTF-16 units;
// the text must outlive it.
class SpeechChunkerText {
public:
    explicit SpeechChunkerText(std::string_view text);

    std::string_view text() const { return text_; }
    std::size_t length() const { return utf16_.units.size(); }

    // The nearest character boundary at or before, respectively at or after, a position (past the end: the end).
    std::size_t characterStart(std::size_t index) const;
    std::size_t characterEnd(std::size_t index) const;
    bool isCharacterBoundary(std::size_t index) const { return characterStart(index) == index; }
    // The character boundaries after and before one (both must exist).
    std::size_t nextCharacter(std::size_t index) const;
    std::size_t previousCharacter(std::size_t index) const { return characterStart(index - 1); }
    // The character that starts at a boundary before the end.
    std::string_view character(std::size_t index) const { return slice(index, nextCharacter(index)); }

    std::string_view slice(std::size_t from, std::size_t to) const;
    std::size_t byteOffset(std::size_t index) const { return utf16_.byteOffsets[std::min(index, length())]; }
    // The first position at or after a byte offset.
    std::size_t positionOfByte(std::size_t byte) const;

    // A run of letters and digits widened to whole characters; runs that widening made overlap are one.
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    const std::vector<Run>& letterRuns() const { return runs_; }

    // [from, to) without the White_Space scalars at either end.
    std::pair<std::size_t, std::size_t> trimmed(std::size_t from, std::size_t to) const;

    // Measures of [from, to) taken as a text of its own: its characters, its letter runs as wordTokens() of the
    // chunker counts them, and its scalars without the White_Space property.
    std::size_t characters(std::size_t from, std::size_t to) const;
    std::size_t letterRunCount(std::size_t from, std::size_t to) const;
    std::size_t nonSpaceScalars(std::size_t from, std::size_t to) const { return nonSpace_[to] - nonSpace_[from]; }

private:
    // Whether [from, to) splits no character and no run of letters: then its measures are those of the whole
    // text between the two positions.
    bool cutsCleanly(std::size_t from, std::size_t to) const;
    bool splitsLetterRun(std::size_t index) const;
    std::size_t characterOrdinal(std::size_t boundary) const;

    std::string_view text_;
    text::Utf16WithOffsets utf16_;
    std::vector<std::size_t> bounds_;
    std::vector<Run> matched_;  // the runs as the pattern found them, before widening
    std::vector<Run> runs_;
    std::vector<std::uint32_t> nonSpace_;  // for each position, the non-space scalars before it
};

}  // namespace tolvex
