/*
 * Filters labels by the words of a query and ranks the matches in three groups. Query and labels
 * are lowercased first, and the splitting then works with views into those lowered strings. The
 * result holds indices into the caller's list, not texts.
 */
#include "Localization/OptionSearch.hpp"

#include <algorithm>
#include <array>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::OptionSearch {

namespace {

// The pieces of a text between characters (grapheme clusters, judged by their first scalar) for
// which `separates` holds, empty pieces dropped.
template <typename Predicate>
std::vector<std::string_view> piecesBetween(std::string_view text, Predicate separates) {
    // The pieces are views, so `text` must outlive them. "a//b" gives "a" and "b": at the second
    // slash `start` already equals the boundary, and nothing is added.
    std::vector<std::string_view> pieces;
    auto bounds = text::graphemeBoundaries(text);
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (!separates(text::codePointAt(text, bounds[i]).value)) continue;
        if (bounds[i] > start) pieces.push_back(text.substr(start, bounds[i] - start));
        start = bounds[i + 1];
    }
    if (text.size() > start) pieces.push_back(text.substr(start));
    return pieces;
}

// The part after the last "/" that is not empty; the whole label when there is none.
std::string_view lastPart(std::string_view label) {
    auto parts = piecesBetween(label, [](char32_t c) { return c == U'/'; });
    // A label that ends in a slash yields the part before it: "voice/" gives "voice".
    return parts.empty() ? label : parts.back();
}

bool anyWordBeginsWith(std::string_view label, std::string_view lead) {
    auto words = piecesBetween(label, [](char32_t c) { return !text::isLetter(c) && !text::isDigit(c); });
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return word.starts_with(lead); });
}

}  // namespace

std::vector<std::size_t> match(const std::vector<std::string>& labels, std::string_view query) {
    // Kept in a named variable because `words` and `lead` point into it.
    const std::string loweredQuery = text::lowercased(query);
    auto words = piecesBetween(loweredQuery, text::isWhitespace);
    std::vector<std::size_t> matched;
    if (words.empty()) {
        for (std::size_t i = 0; i < labels.size(); ++i) matched.push_back(i);
        return matched;
    }
    std::string_view lead = words.front();
    std::array<std::vector<std::size_t>, 3> groups;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string label = text::lowercased(labels[i]);
        // Each word is searched on its own, so order does not matter and two words may match the
        // same spot.
        bool containsAll = std::all_of(words.begin(), words.end(),
                                       [&](std::string_view word) { return label.find(word) != std::string::npos; });
        if (!containsAll) continue;
        // For the query "ra", "Voice/Rate" goes to group 0, "Voice/Speaking rate" to group 1 and
        // "Voice/Accurate" to group 2.
        std::size_t group = lastPart(label).starts_with(lead) ? 0 : anyWordBeginsWith(label, lead) ? 1 : 2;
        groups[group].push_back(i);
    }
    for (const auto& group : groups) matched.insert(matched.end(), group.begin(), group.end());
    return matched;
}

}  // namespace tolvex::OptionSearch
