/*
 * Collects alignment steps in a normal form and aligns a small span with a full table of longest
 * common subsequence lengths. The table is filled from the ends of both sides, so the steps can
 * then be read off forwards and added in text order.
 */
#include "TextEngine/WordDiffTable.hpp"

#include <algorithm>

namespace tolvex::wordDiff {

void DiffSteps::add(DiffOp::Kind kind, std::size_t count) {
    if (count == 0) return;
    // After del 2, ins 1, adding del 3 gives del 5, ins 1.
    if (!steps_.empty() && steps_.back().kind == kind) {
        steps_.back().count += count;
    } else if (kind == DiffOp::Kind::del && !steps_.empty() && steps_.back().kind == DiffOp::Kind::ins) {
        // The table never puts a deletion right after an insertion; the bisection may.
        if (steps_.size() >= 2 && steps_[steps_.size() - 2].kind == DiffOp::Kind::del)
            steps_[steps_.size() - 2].count += count;
        else
            steps_.insert(steps_.end() - 1, {kind, count});
    } else {
        steps_.push_back({kind, count});
    }
}

void alignByTable(const TokenIds& a, const TokenIds& b, const Span& span, DiffSteps& steps) {
    const std::size_t m = span.m();
    const std::size_t n = span.n();
    const std::size_t width = n + 1;
    // The extra row and column stay zero: nothing is shared with an empty rest.
    std::vector<std::int32_t> table((m + 1) * width, 0);
    const auto cell = [&](std::size_t i, std::size_t j) -> std::int32_t& { return table[i * width + j]; };
    const auto same = [&](std::size_t i, std::size_t j) { return a[span.aBegin + i] == b[span.bBegin + j]; };
    for (std::size_t i = m; i-- > 0;)
        for (std::size_t j = n; j-- > 0;)
            cell(i, j) = same(i, j) ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
    std::size_t i = 0;
    std::size_t j = 0;
    // Ids 1 2 against 3 2 tie at 1 in the first cell, giving del 1, ins 3, same 2.
    while (i < m && j < n) {
        if (same(i, j)) {
            steps.add(DiffOp::Kind::same, 1);
            ++i;
            ++j;
        } else if (cell(i + 1, j) >= cell(i, j + 1)) {
            steps.add(DiffOp::Kind::del, 1);
            ++i;
        } else {
            steps.add(DiffOp::Kind::ins, 1);
            ++j;
        }
    }
    // At most one side has tokens left here.
    steps.add(DiffOp::Kind::del, m - i);
    steps.add(DiffOp::Kind::ins, n - j);
}

}  // namespace tolvex::wordDiff
