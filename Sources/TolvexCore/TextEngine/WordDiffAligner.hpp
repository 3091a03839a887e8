#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "TextEngine/WordDiffTable.hpp"

namespace tolvex::wordDiff {

// Aligns texts too long for one table. A span first loses its common ends; what is left goes to one table when
// it fits, is otherwise cut at the tokens that occur exactly once in each side (the longest run of them in the
// same order), and otherwise at the middle of a shortest edit path (found in linear space). The parts are aligned
// the same way. All of it shares one budget of work (cells, diagonals and compared tokens, 16 tables' worth, about
// a tenth of a second); a span that the budget or the depth of cuts leaves over is deleted and inserted whole. So
// memory is linear in the tokens (or one table) and the time is at most the budget plus a pass over the tokens for
// each level of cuts.
class WordDiffAligner {
public:
    // `idCount` is one more than the largest id in either side.
    WordDiffAligner(const TokenIds& a, const TokenIds& b, std::int32_t idCount);

    void align(const Span& span, DiffSteps& steps);

private:
    using Point = std::pair<std::size_t, std::size_t>;

    void alignPart(Span span, int depth);
    bool alignInner(const Span& span, int depth);
    bool alignAroundAnchors(const Span& span, int depth);
    bool alignAroundMiddle(const Span& span, int depth);
    std::vector<Point> anchors(const Span& span);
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
