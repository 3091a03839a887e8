#include "TextEngine/WordDiffAligner.hpp"

#include <algorithm>
#include <cstddef>

namespace tolvex::wordDiff {

namespace {

constexpr std::int64_t maxWork = 8 * maxCells;
// Cuts nest about twice the logarithm of the edits deep; this many only on made-up texts.
constexpr int maxDepth = 64;

}  // namespace

WordDiffAligner::WordDiffAligner(const TokenIds& a, const TokenIds& b, std::int32_t idCount)
    : a_(a), b_(b), inA_(idCount, 0), inB_(idCount, 0), whereB_(idCount, 0) {}

void WordDiffAligner::align(const Span& span, DiffSteps& steps) {
    steps_ = &steps;
    alignPart(span, 0);
}

bool WordDiffAligner::spend(std::int64_t work) {
    work_ += work;
    return work_ <= maxWork;
}

void WordDiffAligner::alignPart(Span span, int depth) {
    std::size_t head = 0;
    while (span.aBegin < span.aEnd && span.bBegin < span.bEnd && a_[span.aBegin] == b_[span.bBegin]) {
        ++span.aBegin;
        ++span.bBegin;
        ++head;
    }
    std::size_t tail = 0;
    while (span.aBegin < span.aEnd && span.bBegin < span.bEnd && a_[span.aEnd - 1] == b_[span.bEnd - 1]) {
        --span.aEnd;
        --span.bEnd;
        ++tail;
    }
    work_ += static_cast<std::int64_t>(head + tail);
    steps_->add(DiffOp::Kind::same, head);
    if (span.m() == 0 || span.n() == 0 || !alignInner(span, depth)) {
        steps_->add(DiffOp::Kind::del, span.m());
        steps_->add(DiffOp::Kind::ins, span.n());
    }
    steps_->add(DiffOp::Kind::same, tail);
}

// Adds nothing when it returns false.
bool WordDiffAligner::alignInner(const Span& span, int depth) {
    if (span.cells() <= maxCells) {
        if (!spend(span.cells())) return false;
        alignByTable(a_, b_, span, *steps_);
        return true;
    }
    if (depth >= maxDepth || !spend(static_cast<std::int64_t>(span.m() + span.n()))) return false;
    const Anchors found = anchors(span);
    if (!found.sharesAny) return false;
    if (found.chain.empty()) return alignAroundMiddle(span, depth);
    Point from{span.aBegin, span.bBegin};
    for (const auto& [i, j] : found.chain) {
        alignPart({from.first, i, from.second, j}, depth + 1);
        steps_->add(DiffOp::Kind::same, 1);
        from = {i + 1, j + 1};
    }
    alignPart({from.first, span.aEnd, from.second, span.bEnd}, depth + 1);
    return true;
}

bool WordDiffAligner::alignAroundMiddle(const Span& span, int depth) {
    const std::optional<Point> cut = middle(span);
    if (!cut) return false;
    // A cut at either end would not make the span smaller.
    if (cut->first > span.m() || cut->second > span.n() || *cut == Point{0, 0} || *cut == Point{span.m(), span.n()})
        return false;
    const std::size_t i = span.aBegin + cut->first;
    const std::size_t j = span.bBegin + cut->second;
    alignPart({span.aBegin, i, span.bBegin, j}, depth + 1);
    alignPart({i, span.aEnd, j, span.bEnd}, depth + 1);
    return true;
}

// The tokens that occur once in each side, paired, as the longest chain that is in order in both.
WordDiffAligner::Anchors WordDiffAligner::anchors(const Span& span) {
    for (std::size_t i = span.aBegin; i < span.aEnd; ++i) ++inA_[a_[i]];
    for (std::size_t j = span.bBegin; j < span.bEnd; ++j) {
        ++inB_[b_[j]];
        whereB_[b_[j]] = j;
    }
    Anchors found;
    std::vector<Point> once;
    for (std::size_t i = span.aBegin; i < span.aEnd; ++i) {
        found.sharesAny = found.sharesAny || inB_[a_[i]] > 0;
        if (inA_[a_[i]] == 1 && inB_[a_[i]] == 1) once.emplace_back(i, whereB_[a_[i]]);
    }
    for (std::size_t i = span.aBegin; i < span.aEnd; ++i) inA_[a_[i]] = 0;
    for (std::size_t j = span.bBegin; j < span.bEnd; ++j) inB_[b_[j]] = 0;

    // Patience sorting: ends[l] is the pair ending the chain of l + 1 pairs whose last correction position is least.
    std::vector<std::size_t> ends;
    std::vector<std::ptrdiff_t> previous(once.size(), -1);
    for (std::size_t k = 0; k < once.size(); ++k) {
        const auto place = std::lower_bound(ends.begin(), ends.end(), once[k].second,
                                            [&](std::size_t end, std::size_t j) { return once[end].second < j; });
        if (place != ends.begin()) previous[k] = static_cast<std::ptrdiff_t>(*(place - 1));
        if (place == ends.end())
            ends.push_back(k);
        else
            *place = k;
    }
    for (std::ptrdiff_t k = ends.empty() ? -1 : static_cast<std::ptrdiff_t>(ends.back()); k >= 0; k = previous[k])
        found.chain.push_back(once[k]);
    std::reverse(found.chain.begin(), found.chain.end());
    return found;
}

// A point on a shortest edit path, relative to the span's start: the furthest paths from both corners, one more
// edit at a time, until they overlap (the bisection of the O(ND) difference algorithm). Nothing when the budget
// runs out or the sides share nothing.
std::optional<WordDiffAligner::Point> WordDiffAligner::middle(const Span& span) {
    using Index = std::ptrdiff_t;
    const auto n1 = static_cast<Index>(span.m());
    const auto n2 = static_cast<Index>(span.n());
    const auto inA = [&](Index x) { return a_[span.aBegin + static_cast<std::size_t>(x)]; };
    const auto inB = [&](Index y) { return b_[span.bBegin + static_cast<std::size_t>(y)]; };
    const Index maxD = (n1 + n2 + 1) / 2;
    if (!spend(n1 + n2)) return std::nullopt;
    const Index offset = maxD;
    const Index length = 2 * maxD + 2;
    // By diagonal (x - y, or its mirror from the far corner): the furthest x reached, -1 where none.
    std::vector<Index> forward(static_cast<std::size_t>(length), -1);
    std::vector<Index> backward(static_cast<std::size_t>(length), -1);
    const auto at = [](std::vector<Index>& v, Index k) -> Index& { return v[static_cast<std::size_t>(k)]; };
    at(forward, offset + 1) = 0;
    at(backward, offset + 1) = 0;
    const Index delta = n1 - n2;
    const bool frontMeets = delta % 2 != 0;
    // Diagonals that ran off the right or the bottom edge are not followed again.
    Index forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
    for (Index d = 0; d < maxD; ++d) {
        if (!spend(2 * d + 2)) return std::nullopt;
        for (Index k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
            const Index slot = offset + k;
            Index x = k == -d || (k != d && at(forward, slot - 1) < at(forward, slot + 1)) ? at(forward, slot + 1)
                                                                                           : at(forward, slot - 1) + 1;
            Index y = x - k;
            const Index from = x;
            while (x < n1 && y < n2 && inA(x) == inB(y)) {
                ++x;
                ++y;
            }
            work_ += x - from;
            at(forward, slot) = x;
            if (x > n1) {
                forwardEnd += 2;
            } else if (y > n2) {
                forwardStart += 2;
            } else if (frontMeets) {
                const Index mirror = offset + delta - k;
                if (mirror >= 0 && mirror < length && at(backward, mirror) != -1 && x >= n1 - at(backward, mirror))
                    return Point{static_cast<std::size_t>(x), static_cast<std::size_t>(y)};
            }
        }
        for (Index k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
            const Index slot = offset + k;
            Index x = k == -d || (k != d && at(backward, slot - 1) < at(backward, slot + 1))
                          ? at(backward, slot + 1)
                          : at(backward, slot - 1) + 1;
            Index y = x - k;
            const Index from = x;
            while (x < n1 && y < n2 && inA(n1 - x - 1) == inB(n2 - y - 1)) {
                ++x;
                ++y;
            }
            work_ += x - from;
            at(backward, slot) = x;
            if (x > n1) {
                backwardEnd += 2;
            } else if (y > n2) {
                backwardStart += 2;
            } else if (!frontMeets) {
                const Index mirror = offset + delta - k;
                if (mirror >= 0 && mirror < length && at(forward, mirror) != -1) {
                    const Index forwardX = at(forward, mirror);
                    if (forwardX >= n1 - x)
                        return Point{static_cast<std::size_t>(forwardX),
                                     static_cast<std::size_t>(forwardX - (mirror - offset))};
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace tolvex::wordDiff
