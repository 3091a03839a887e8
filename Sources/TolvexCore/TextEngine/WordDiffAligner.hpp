#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "TextEngine/WordDiffTable.hpp"

namespace tolvex::wordDiff {

// Aligns texts too long for one table. A span first loses its common ends; what is left goes to one table when
// it fits, is otherwise cut at the tokens that occur exactly once on each side (the longest chain of them in the
// same order on both), and failing those at the middle of a shortest edit path (found in linear space); the parts
// are aligned the same way. A span whose sides share no token is deleted and inserted whole. All of it draws on one
// budget of work (cells, diagonals, tokens compared or counted: eight tables' worth), and a span that the budget or
// the depth of cuts leaves over is deleted and inserted whole too. So memory is linear in the tokens (or one table)
// and the time at most the budget plus a pass over the tokens for each level of cuts: tens of milliseconds, the
// worst being texts that share only white space and marks.
class WordDiffAligner {
public:
    // `idCount` is one more than the largest id in either side.
    WordDiffAligner(const TokenIds& a, const TokenIds& b, std::int32_t idCount);

    void align(const Span& span, DiffSteps& steps);

private:
    using Point = std::pair<std::size_t, std::size_t>;

    struct Anchors {
        std::vector<Point> chain;
        bool sharesAny = false;  // whether any token is on both sides
    };

    void alignPart(Span span, int depth);
    bool alignInner(const Span& span, int depth);
    bool alignAroundMiddle(const Span& span, int depth);
    Anchors anchors(const Span& span);
    std::optional<Point> middle(const Span& span);
    bool spend(std::int64_t work);

    const TokenIds& a_;
    const TokenIds& b_;
    std::vector<std::int32_t> inA_;  // by id: occurrences in the span's original side, while counting
    std::vector<std::int32_t> inB_;
    std::vector<std::size_t> whereB_;  // by id: where in the correction it was last seen
    DiffSteps* steps_ = nullptr;
    std::int64_t work_ = 0;
};

}  // namespace tolvex::wordDiff
