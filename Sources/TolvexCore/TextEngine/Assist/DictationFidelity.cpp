#include "TextEngine/Assist/DictationFidelity.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/TokenPatterns.hpp"
#include "TextEngine/WordDiff.hpp"

namespace tolvex::DictationFidelity {

namespace {

constexpr std::size_t changedPercent = 33;
constexpr std::size_t leastChanged = 2;
constexpr std::size_t addedPercent = 5;
constexpr std::size_t leastAdded = 1;
// A number written in words takes at most this many words per number in digits ("two thousand and twenty-four").
constexpr std::size_t wordsPerNumber = 6;

// Hesitations and empty words that a clean-up drops, lower-cased, in the languages the dictation hears most.
const std::set<std::string, std::less<>>& fillers() {
    static const std::set<std::string, std::less<>> words{
        "um",     "umm",    "uh",       "uhm",       "er",        "erm",     "ah",  "eh",  "hmm",   "mhm",    "like",
        "well",   "so",     "actually", "basically", "literally", "ну",      "э",   "эм",  "ээм",   "вот",    "типа",
        "короче", "значит", "ем",       "ось",       "типу",      "значить", "äh",  "ähm", "öhm",   "also",   "halt",
        "euh",    "ben",    "bah",      "este",      "pues",      "bueno",   "yyy", "eee", "jakby", "znaczy",
    };
    return words;
}

// A filler, or a drawn-out sound: one letter said two or more times ("ммм", "ээээ").
bool isFiller(std::string_view word) {
    if (fillers().contains(word)) return true;
    std::vector<char32_t> letters;
    text::forEachCodePoint(word, [&](text::CodePoint point) { letters.push_back(point.value); });
    return letters.size() > 1 && std::ranges::all_of(letters, [&](char32_t c) { return c == letters[0]; });
}

bool holdsNumber(std::string_view word) {
    bool found = false;
    text::forEachCodePoint(word, [&](text::CodePoint point) { found = found || text::isNumber(point.value); });
    return found;
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    for (const text::RegexMatch& match : tokenRegex().allMatches(text)) words.push_back(match.text());
    return words;
}

// One place where the clean-up differs: the dictation's words [first, last) went, `inserted` came.
struct Change {
    std::size_t first = 0;
    std::size_t last = 0;
    std::vector<std::string> inserted;
};

// Whether one side of a change is only numbers and the other the same numbers in words, or the reverse.
bool writesNumbers(const std::vector<std::string>& removed, const std::vector<std::string>& inserted) {
    if (removed.empty() || inserted.empty()) return false;
    if (std::ranges::all_of(inserted, holdsNumber)) return removed.size() <= wordsPerNumber * inserted.size();
    if (std::ranges::all_of(removed, holdsNumber)) return inserted.size() <= wordsPerNumber * removed.size();
    return false;
}

// Whether the words [first, last) say again the words right after or right before them.
bool repeatsNeighbours(const std::vector<std::string>& words, std::size_t first, std::size_t last) {
    const std::size_t length = last - first;
    const auto run = words.begin() + static_cast<std::ptrdiff_t>(first);
    const bool after = last + length <= words.size() && std::equal(run, run + length, run + length);
    const bool before = first >= length && std::equal(run, run + length, run - length);
    return after || before;
}

// The dropped or replaced words of a change that count against the clean-up: not fillers and not a word said twice.
std::size_t countedRemovals(const std::vector<std::string>& words, const Change& change) {
    if (change.first == change.last || repeatsNeighbours(words, change.first, change.last)) return 0;
    std::size_t counted = 0;
    for (std::size_t k = change.first; k < change.last; ++k) {
        const bool repeated = (k > 0 && words[k] == words[k - 1]) || (k + 1 < words.size() && words[k] == words[k + 1]);
        if (!repeated && !isFiller(words[k])) ++counted;
    }
    return counted;
}

}  // namespace

std::optional<std::string> loss(std::string_view dictated, std::string_view cleaned) {
    const std::vector<DiffOp> runs = diffTokens(text::lowercased(dictated), text::lowercased(cleaned));
    std::vector<std::string> words;  // the dictation's words, in order
    std::vector<Change> changes;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        std::vector<std::string> found = wordsOf(runs[k].text);
        if (runs[k].kind == DiffOp::Kind::same) {
            std::ranges::move(found, std::back_inserter(words));
            continue;
        }
        Change change{words.size(), words.size(), {}};
        if (runs[k].kind == DiffOp::Kind::del) {
            std::ranges::move(found, std::back_inserter(words));
            change.last = words.size();
            if (k + 1 < runs.size() && runs[k + 1].kind == DiffOp::Kind::ins) change.inserted = wordsOf(runs[++k].text);
        } else {
            change.inserted = std::move(found);
        }
        changes.push_back(std::move(change));
    }

    std::size_t changed = 0;
    std::size_t added = 0;
    for (const Change& change : changes) {
        const std::vector<std::string> removed(words.begin() + static_cast<std::ptrdiff_t>(change.first),
                                               words.begin() + static_cast<std::ptrdiff_t>(change.last));
        if (writesNumbers(removed, change.inserted)) continue;
        // Each counted word that went is dropped or replaced; what came in beyond the replacements is added.
        const std::size_t removals = countedRemovals(words, change);
        changed += removals;
        added += change.inserted.size() - std::min(removals, change.inserted.size());
    }
    const std::size_t all = words.size();
    if (changed > TextAssist::changeAllowance(all, changedPercent, leastChanged))
        return "it drops or replaces " + std::to_string(changed) + " of the " + std::to_string(all) + " words";
    if (added > TextAssist::changeAllowance(all, addedPercent, leastAdded))
        return "it adds " + std::to_string(added) + " words to the " + std::to_string(all);
    return std::nullopt;
}

}  // namespace tolvex::DictationFidelity
