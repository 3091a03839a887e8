#include "TextEngine/CorrectionList.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <ostream>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/RawValue.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

std::string_view rawValue(Correction::Kind kind) {
    switch (kind) {
        case Correction::Kind::spelling:
            return "spelling";
        case Correction::Kind::punctuation:
            return "punctuation";
        case Correction::Kind::added:
            return "added";
        case Correction::Kind::removed:
            return "removed";
        case Correction::Kind::wording:
            return "wording";
    }
    return "spelling";
}

std::optional<Correction::Kind> CorrectionKinds::fromRawValue(std::string_view raw) {
    return caseWithRawValue(allCases, raw);
}

namespace CorrectionList {

namespace {

// Below this many letters and digits a word may differ in two of them and still count as misspelt; from it on, in
// a third of them.
constexpr std::size_t shortWord = 6;

// The user-perceived characters of a text.
std::vector<std::string_view> characters(std::string_view text) {
    const auto boundaries = text::graphemeBoundaries(text);
    std::vector<std::string_view> found;
    for (std::size_t k = 0; k + 1 < boundaries.size(); ++k)
        found.push_back(text.substr(boundaries[k], boundaries[k + 1] - boundaries[k]));
    return found;
}

// A character is judged by its first scalar.
UChar32 firstScalar(std::string_view character) { return static_cast<UChar32>(text::codePointAt(character, 0).value); }

bool isPunctuation(std::string_view character) { return (U_GET_GC_MASK(firstScalar(character)) & U_GC_P_MASK) != 0; }

bool isWhiteSpace(std::string_view character) {
    return text::isWhitespace(static_cast<char32_t>(firstScalar(character)));
}

bool isLetterOrNumber(std::string_view character) {
    const UChar32 scalar = firstScalar(character);
    return u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC) || u_getNumericValue(scalar) != U_NO_NUMERIC_VALUE;
}

bool allPunctuation(std::string_view text) {
    const auto all = characters(text);
    return std::all_of(all.begin(), all.end(), isPunctuation);
}

// The letters and digits of a text, in order, lower-cased.
std::vector<std::string> skeleton(std::string_view text) {
    std::vector<std::string> letters;
    for (const auto character : characters(text))
        if (isLetterOrNumber(character)) letters.push_back(text::lowercased(character));
    return letters;
}

// Levenshtein distance in characters.
std::size_t distance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

Correction::Kind kind(std::string_view before, std::string_view after) {
    using Kind = Correction::Kind;
    const std::string from = text::trimmed(before);
    const std::string to = text::trimmed(after);
    if (from.empty()) return allPunctuation(to) ? Kind::punctuation : Kind::added;
    if (to.empty()) return allPunctuation(from) ? Kind::punctuation : Kind::removed;
    const auto fromLetters = skeleton(from);
    const auto toLetters = skeleton(to);
    // Only case, marks, apostrophes or hyphens changed.
    if (fromLetters == toLetters) return Kind::punctuation;
    if (from.find(' ') != std::string::npos || to.find(' ') != std::string::npos) return Kind::wording;
    const std::size_t d = distance(fromLetters, toLetters);
    const std::size_t n = fromLetters.size();
    const bool reworded = n < shortWord ? d > 2 : d > n / 3;
    return reworded ? Kind::wording : Kind::spelling;
}

// Removed runs and added runs between two unchanged runs become one change; a change of white space only stays
// unchanged text with the corrected white space.
std::vector<Segment> groups(const std::vector<DiffOp>& runs) {
    std::vector<Segment> found;
    std::string removed;
    std::string added;
    int nextId = 0;
    const auto flush = [&] {
        if (removed.empty() && added.empty()) return;
        if (!text::isBlank(removed) || !text::isBlank(added))
            found.emplace_back(Change{nextId++, removed, added});
        else
            found.emplace_back(Same{added});
        removed.clear();
        added.clear();
    };
    for (const auto& run : runs) {
        switch (run.kind) {
            case DiffOp::Kind::del:
                removed += run.text;
                break;
            case DiffOp::Kind::ins:
                added += run.text;
                break;
            case DiffOp::Kind::same:
                flush();
                found.emplace_back(std::in_place_type<Same>, run.text);
                break;
        }
    }
    flush();
    return found;
}

// The word without punctuation at either end.
std::string_view strippedOfPunctuation(std::string_view word) {
    const auto all = characters(word);
    auto first = std::find_if_not(all.begin(), all.end(), isPunctuation);
    auto last = std::find_if_not(all.rbegin(), std::make_reverse_iterator(first), isPunctuation).base();
    if (first == last) return {};
    return word.substr(first->data() - word.data(), (last - 1)->data() + (last - 1)->size() - first->data());
}

// Up to two words of original text after the change at `index`, each stripped of punctuation at its ends.
std::string nextWords(const std::vector<Segment>& all, std::size_t index) {
    std::string following;
    std::vector<std::string> words;
    for (std::size_t k = index + 1; k < all.size() && words.size() <= 2; ++k) {
        if (const auto* same = std::get_if<Same>(&all[k]))
            following += same->text;
        else
            following += std::get<Change>(all[k]).before;
        words = text::whitespaceWords(following);
    }
    std::vector<std::string> kept;
    for (std::size_t k = 0; k < std::min<std::size_t>(2, words.size()); ++k) {
        const auto word = strippedOfPunctuation(words[k]);
        if (!word.empty()) kept.emplace_back(word);
    }
    return text::joined(kept, " ");
}

bool endsWithWhiteSpace(std::string_view text) {
    return !text.empty() && text::isWhitespace(text::codePointBefore(text, text.size()).value);
}

// The characters of a text that are not punctuation or white space.
std::string withoutMarks(std::string_view text) {
    std::string kept;
    for (const auto character : characters(text))
        if (!isPunctuation(character) && !isWhiteSpace(character)) kept += character;
    return kept;
}

}  // namespace

std::vector<Correction> changes(const std::vector<DiffOp>& runs) {
    const auto all = groups(runs);
    std::vector<Correction> found;
    std::string context;
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (const auto* same = std::get_if<Same>(&all[k])) {
            const auto words = text::whitespaceWords(same->text);
            if (!words.empty()) context = endsWithWhiteSpace(same->text) ? std::string() : words.back();
            continue;
        }
        const auto& change = std::get<Change>(all[k]);
        found.push_back(
            {change.id, change.before, change.after, kind(change.before, change.after), context, nextWords(all, k)});
    }
    return found;
}

std::vector<Segment> segments(const std::vector<DiffOp>& runs) { return groups(runs); }

std::string apply(const std::vector<DiffOp>& runs, const std::set<int>& skipped) {
    std::string text;
    for (const auto& segment : groups(runs)) {
        if (const auto* same = std::get_if<Same>(&segment))
            text += same->text;
        else if (const auto& change = std::get<Change>(segment); skipped.contains(change.id))
            text += change.before;
        else
            text += change.after;
    }
    return text;
}

std::optional<std::string> addedMarks(const Correction& correction) {
    const std::string before = text::trimmed(correction.before);
    const std::string after = text::trimmed(correction.after);
    if (withoutMarks(before) != withoutMarks(after)) return std::nullopt;
    const auto beforeCharacters = characters(before);
    const auto afterCharacters = characters(after);
    if (afterCharacters.size() <= beforeCharacters.size()) return std::nullopt;

    std::vector<std::string_view> marks;
    std::copy_if(afterCharacters.begin(), afterCharacters.end(), std::back_inserter(marks), isPunctuation);
    for (const auto character : beforeCharacters) {
        if (!isPunctuation(character)) continue;
        if (const auto same = std::find(marks.begin(), marks.end(), character); same != marks.end()) marks.erase(same);
    }
    if (marks.empty()) return std::nullopt;
    std::string added;
    for (const auto mark : marks) added += mark;
    return added;
}

}  // namespace CorrectionList
}  // namespace tolvex

namespace tolvex::CorrectionList {

std::ostream& operator<<(std::ostream& out, const Change& change) {
    return FieldPrinter(out)("id", change.id)("before", change.before)("after", change.after).done();
}

std::ostream& operator<<(std::ostream& out, const Same& same) { return FieldPrinter(out)("text", same.text).done(); }

}  // namespace tolvex::CorrectionList
