/*
 * Splits two texts into tokens, numbers them through one shared map and turns the alignment of the
 * two number lists back into runs of text. A request first asks a one-pair cache; on a miss the
 * tokens are read, aligned as counted steps, and the steps are spelled out again from the stored
 * token strings. Alignment sees only numbers, so its cost does not depend on how long the tokens
 * are. The cache is the only state shared between calls and has its own lock, which is not held
 * while a diff is computed.
 */
#include "TextEngine/WordDiff.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <unordered_map>

#include "Text/Normalization.hpp"
#include "Text/Regex.hpp"
#include "TextEngine/WordDiffAligner.hpp"
#include "TextEngine/WordDiffTable.hpp"

namespace tolvex {

namespace {

using wordDiff::DiffSteps;
using wordDiff::Span;
using wordDiff::TokenIds;

const text::Regex& diffTokenRegex() {
    // Alternatives are tried from left to right, so \X only gets what is neither word nor white
    // space: "don't go!" gives "don't", " ", "go" and "!".
    static const text::Regex pattern(R"([\p{L}\p{M}\p{N}'’-]+|\s+|\X)");
    return pattern;
}

// The tokens of both texts, numbered by their composed form, so canonically equivalent tokens compare equal.
class Tokens {
public:
    Tokens(std::string_view original, std::string_view corrected)
        : original_(read(original, originalIds_)), corrected_(read(corrected, correctedIds_)) {}

    const std::vector<std::string>& original() const { return original_; }
    const std::vector<std::string>& corrected() const { return corrected_; }
    const TokenIds& originalIds() const { return originalIds_; }
    const TokenIds& correctedIds() const { return correctedIds_; }
    std::int32_t idCount() const { return static_cast<std::int32_t>(ids_.size()); }

private:
    std::vector<std::string> read(std::string_view text, TokenIds& ids) {
        std::vector<std::string> found;
        for (const auto& match : diffTokenRegex().allMatches(text)) {
            found.push_back(match.text());
            // The count is read before the insertion, so a new token takes the next free number
            // and a known one keeps its own: "a b a" becomes 0 1 2 1 0, the spaces being 1.
            ids.push_back(ids_.try_emplace(text::composed(found.back()), idCount()).first->second);
        }
        return found;
    }

    // The map and both id lists must stay declared before the token lists: members are initialised
    // in this order, and read() fills them while original_ and corrected_ are being initialised.
    std::unordered_map<std::string, std::int32_t> ids_;
    TokenIds originalIds_;
    TokenIds correctedIds_;
    std::vector<std::string> original_;
    std::vector<std::string> corrected_;
};

// The last diff, for views that draw the same pair again.
class DiffCache {
public:
    std::optional<std::vector<DiffOp>> get(std::string_view original, std::string_view corrected) {
        const std::lock_guard lock(mutex_);
        // An unset ops_ tells "nothing stored yet" from a stored pair of empty texts, which would
        // compare equal to the initial strings.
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

// The steps over the whole of both token lists. The middle between the common start and end goes to one table when
// it fits; the common end is trimmed only when the table over the untrimmed middle would not fit.
DiffSteps steps(const TokenIds& a, const TokenIds& b, std::int32_t idCount) {
    std::size_t prefix = 0;
    while (prefix < std::min(a.size(), b.size()) && a[prefix] == b[prefix]) ++prefix;
    // Trimming the common end can change which of several equal alignments comes out. For ids 1 2
    // against 3 2 2 the table keeps the first 2 of the correction and inserts the last; trimming
    // first would keep the last.
    Span middle{prefix, a.size(), prefix, b.size()};
    if (middle.cells() > wordDiff::maxCells)
        while (middle.m() > 0 && middle.n() > 0 && a[middle.aEnd - 1] == b[middle.bEnd - 1]) {
            --middle.aEnd;
            --middle.bEnd;
        }

    DiffSteps found;
    found.add(DiffOp::Kind::same, prefix);
    // With one side used up there is nothing to align; add() ignores the zero counts, so equal
    // texts yield a single kept step and two empty texts none.
    if (middle.m() == 0 || middle.n() == 0) {
        found.add(DiffOp::Kind::del, middle.m());
        found.add(DiffOp::Kind::ins, middle.n());
    } else if (middle.cells() <= wordDiff::maxCells) {
        wordDiff::alignByTable(a, b, middle, found);
    } else {
        wordDiff::WordDiffAligner(a, b, idCount).align(middle, found);
    }
    found.add(DiffOp::Kind::same, a.size() - middle.aEnd);
    return found;
}

std::vector<DiffOp> diff(const Tokens& tokens) {
    std::vector<DiffOp> ops;
    std::size_t i = 0;
    std::size_t j = 0;
    const DiffSteps found = steps(tokens.originalIds(), tokens.correctedIds(), tokens.idCount());
    for (const auto& [kind, count] : found.list()) {
        const bool fromCorrection = kind == DiffOp::Kind::ins;
        const auto& from = fromCorrection ? tokens.corrected() : tokens.original();
        // The reference moves the position in the list the text is copied from; a kept step takes
        // the original's text, so j has to be advanced separately below.
        std::size_t& at = fromCorrection ? j : i;
        DiffOp op{kind, {}};
        for (const std::size_t end = at + count; at < end; ++at) op.text += from[at];
        if (kind == DiffOp::Kind::same) j += count;
        ops.push_back(std::move(op));
    }
    return ops;
}

}  // namespace

std::vector<DiffOp> diffTokens(std::string_view original, std::string_view corrected) {
    if (auto remembered = diffCache().get(original, corrected)) return std::move(*remembered);
    auto ops = diff(Tokens(original, corrected));
    diffCache().set(original, corrected, ops);
    return ops;
}

std::ostream& operator<<(std::ostream& out, DiffOp::Kind kind) {
    switch (kind) {
        case DiffOp::Kind::same:
            return out << "same";
        case DiffOp::Kind::del:
            return out << "del";
        case DiffOp::Kind::ins:
            return out << "ins";
    }
    // Reached only by a value outside the enumerators, which a cast can produce.
    return out << "DiffOp::Kind " << int(kind);
}

}  // namespace tolvex
