#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TextEngine/WordDiff.hpp"

namespace tolvex::wordDiff {

// Tokens as numbers: canonically equivalent tokens share one.
using TokenIds = std::vector<std::int32_t>;

// The largest table of a longest common subsequence, in cells (tokens of one side times those of the other): 8 MB
// and a few milliseconds.
inline constexpr std::int64_t maxCells = 2'000'000;

// The tokens a[aBegin, aEnd) of the original against b[bBegin, bEnd) of the correction.
struct Span {
    std::size_t aBegin = 0, aEnd = 0, bBegin = 0, bEnd = 0;

    std::size_t m() const { return aEnd - aBegin; }
    std::size_t n() const { return bEnd - bBegin; }
    std::int64_t cells() const { return static_cast<std::int64_t>(m()) * static_cast<std::int64_t>(n()); }
};

// `count` tokens kept, deleted from the original or inserted from the correction.
struct Step {
    DiffOp::Kind kind = DiffOp::Kind::same;
    std::size_t count = 0;
};

// Steps in text order: a step of the kind of the last one grows it, and between two kept stretches the deletions
// come before the insertions.
class DiffSteps {
public:
    void add(DiffOp::Kind kind, std::size_t count);
    const std::vector<Step>& list() const { return steps_; }

private:
    std::vector<Step> steps_;
};

// Aligns a span of at most maxCells cells by its longest common subsequence; on a tie the deletion goes first, so a
// replaced word comes out as its deletion followed by its insertion.
void alignByTable(const TokenIds& a, const TokenIds& b, const Span& span, DiffSteps& steps);

}  // namespace tolvex::wordDiff
