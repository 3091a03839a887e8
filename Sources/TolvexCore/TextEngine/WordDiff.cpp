#include "TextEngine/WordDiff.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Text/Normalization.hpp"
#include "Text/Regex.hpp"

namespace tolvex {

namespace {

// Past this many cells (middle tokens of the original times those of the correction) the table would be too large;
// the middle is then reported as one deletion and one insertion.
constexpr std::int64_t maxCells = 2'000'000;

const text::Regex& diffTokenRegex() {
    static const text::Regex pattern(R"([\p{L}\p{M}\p{N}'’-]+|\s+|\X)");
    return pattern;
}

struct Token {
    std::string text;
    std::string key;  // the composed form, so canonically equivalent tokens compare equal

    bool operator==(const Token& other) const { return key == other.key; }
};

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> found;
    for (const auto& match : diffTokenRegex().allMatches(text)) {
        std::string token = match.text();
        std::string key = text::composed(token);
        found.push_back({std::move(token), std::move(key)});
    }
    return found;
}

// The last diff, for views that draw the same pair again.
class DiffCache {
public:
    std::optional<std::vector<DiffOp>> get(std::string_view original, std::string_view corrected) {
        const std::lock_guard lock(mutex_);
        if (ops_ && original_ == original && corrected_ == corrected) return ops_;
        return std::nullopt;
    }

    void set(std::string_view original, std::string_view corrected, const std::vector<DiffOp>& ops) {
        const std::lock_guard lock(mutex_);
        original_ = original;
        corrected_ = corrected;
        ops_ = ops;
    }

private:
    std::mutex mutex_;
    std::string original_;
    std::string corrected_;
    std::optional<std::vector<DiffOp>> ops_;
};

DiffCache& diffCache() {
    static DiffCache cache;
    return cache;
}

// Appends a token, growing the last run when it has the same kind.
void emit(std::vector<DiffOp>& ops, DiffOp::Kind kind, const std::string& text) {
    if (!ops.empty() && ops.back().kind == kind)
        ops.back().text += text;
    else
        ops.push_back({kind, text});
}

void emitAll(std::vector<DiffOp>& ops, DiffOp::Kind kind, const std::vector<Token>& from, std::size_t begin,
             std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) emit(ops, kind, from[k].text);
}

// Aligns the middles a[aBegin, aEnd) and b[bBegin, bEnd) by their longest common subsequence; on a tie the
// deletion goes first, so a replaced word comes out as its deletion followed by its insertion.
void alignMiddles(std::vector<DiffOp>& ops, const std::vector<Token>& a, std::size_t aBegin, std::size_t aEnd,
                  const std::vector<Token>& b, std::size_t bBegin, std::size_t bEnd) {
    const std::size_t m = aEnd - aBegin;
    const std::size_t n = bEnd - bBegin;
    const std::size_t width = n + 1;
    std::vector<std::int32_t> table((m + 1) * width, 0);
    const auto cell = [&](std::size_t i, std::size_t j) -> std::int32_t& { return table[i * width + j]; };
    for (std::size_t i = m; i-- > 0;)
        for (std::size_t j = n; j-- > 0;)
            cell(i, j) =
                a[aBegin + i] == b[bBegin + j] ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < m) {
        if (j == n) {
            emitAll(ops, DiffOp::Kind::del, a, aBegin + i, aEnd);
            return;
        }
        if (a[aBegin + i] == b[bBegin + j]) {
            emit(ops, DiffOp::Kind::same, a[aBegin + i].text);
            ++i;
            ++j;
        } else if (cell(i + 1, j) >= cell(i, j + 1)) {
            emit(ops, DiffOp::Kind::del, a[aBegin + i++].text);
        } else {
            emit(ops, DiffOp::Kind::ins, b[bBegin + j++].text);
        }
    }
    emitAll(ops, DiffOp::Kind::ins, b, bBegin + j, bEnd);
}

std::int64_t product(std::size_t m, std::size_t n) {
    return static_cast<std::int64_t>(m) * static_cast<std::int64_t>(n);
}

std::vector<DiffOp> diff(const std::vector<Token>& a, const std::vector<Token>& b) {
    std::size_t prefix = 0;
    while (prefix < std::min(a.size(), b.size()) && a[prefix] == b[prefix]) ++prefix;

    // The common suffix is trimmed only when the table over the untrimmed middles would be too large.
    std::size_t endA = a.size();
    std::size_t endB = b.size();
    if (product(endA - prefix, endB - prefix) > maxCells && prefix < endA && prefix < endB)
        while (endA > prefix && endB > prefix && a[endA - 1] == b[endB - 1]) {
            --endA;
            --endB;
        }

    std::vector<DiffOp> ops;
    emitAll(ops, DiffOp::Kind::same, a, 0, prefix);
    const std::size_t m = endA - prefix;
    const std::size_t n = endB - prefix;
    if (m > 0 && n > 0 && product(m, n) <= maxCells) {
        alignMiddles(ops, a, prefix, endA, b, prefix, endB);
    } else {
        emitAll(ops, DiffOp::Kind::del, a, prefix, endA);
        emitAll(ops, DiffOp::Kind::ins, b, prefix, endB);
    }
    emitAll(ops, DiffOp::Kind::same, a, endA, a.size());
    return ops;
}

}  // namespace

std::vector<DiffOp> diffTokens(std::string_view original, std::string_view corrected) {
    if (auto remembered = diffCache().get(original, corrected)) return std::move(*remembered);
    auto ops = diff(tokens(original), tokens(corrected));
    diffCache().set(original, corrected, ops);
    return ops;
}

}  // namespace tolvex
