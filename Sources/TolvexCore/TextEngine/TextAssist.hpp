#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextEngine/LanguageRecognizer.hpp"
#include "TextEngine/ProofreadVerdict.hpp"

// Guards against what models do to a text they were asked to correct: answer in another language, write words in
// another alphabet, wrap the answer in reasoning, labels or quotation marks, or rewrite far too much. All pure;
// any thread may call them.
namespace tolvex::TextAssist {

// The alphabet of a letter by fixed Unicode ranges. Chinese ideographs count as japanese.
enum class WritingScript { latin, cyrillic, greek, arabic, devanagari, hangul, japanese };

namespace WritingScripts {

// "ru", "uk", "bg" → cyrillic; "el" greek; "ar" arabic; "hi" devanagari; "ko" hangul; "ja" japanese; any other
// code latin.
WritingScript of(std::string_view code);

}  // namespace WritingScripts

// The script's name, for the debug log and for test failures.
std::ostream& operator<<(std::ostream& out, WritingScript script);

// The letters of a text (its scalars with the Unicode Alphabetic property) and how many of them each script holds;
// letters outside every script are counted only as letters.
struct ScriptCounts {
    std::map<WritingScript, std::size_t> counts;  // only scripts seen
    std::size_t letters = 0;
};
ScriptCounts scripts(std::string_view text);

// The script holding more than half of all letters; none without letters or such a script.
std::optional<WritingScript> mainScript(std::string_view text);

// Whether the text is plausibly written in the language: at least 60 % of its letters in the language's script
// (every letter for Latin-script languages), and for "uk", "ru" and "bg" the letters that tell them apart.
bool isWritten(std::string_view text, std::string_view code);

// The language that the text's main script implies: "el", "ar", "hi", "ko" or "ja"; none for Latin, Cyrillic or
// no main script.
std::optional<std::string> languageOfScript(std::string_view text);

// Whether letters of more than one script occur.
bool mixesScripts(std::string_view text);

// Whether both texts have a main script and the two differ.
bool changesScript(std::string_view original, std::string_view corrected);

// Whether the correction moved to another language: Ukrainian and Russian by their own letters and words, then by
// the recogniser's sure reading of both texts among the codes.
bool changesLanguage(std::string_view original, std::string_view corrected, const std::vector<std::string>& among,
                     const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

// The corrected text with every word that only changed alphabet (Latin ↔ Cyrillic) put back as the original had it.
std::string revertScriptSwaps(std::string_view original, std::string_view corrected);

// The cleaned answer to a dictation clean-up, trimmed, when its length is plausible against the dictated text:
// at least 35 % of it and at most 20 / length + 1.4 times it (in characters); else none.
std::optional<std::string> normalizeDictationCleanup(std::string_view original, std::string_view answer);

// What the model's proofreading answer makes of `original`: the answer cleaned, with only spacing, a final period
// or quotation marks of its own counted as no change, words moved to the other alphabet put back; refused when
// nothing is left of it or its length or the words it changes are out of proportion; else the correction, with the
// original's white space around it.
ProofreadVerdict normalizeCorrection(std::string_view original, std::string_view answer);

// How many changed units a correction may make: `percent` of the original's words, rounded up, and never fewer
// than `least`. Proofreading allows 120 % and at least 4.
std::size_t changeAllowance(std::size_t words, std::size_t percent, std::size_t least);

// The Levenshtein distance of two sequences (characters, code units): each insertion, deletion and substitution
// costs 1.
template <class Sequence>
std::size_t editDistance(const Sequence& a, const Sequence& b) {
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    std::iota(previous.begin(), previous.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// A model reply without reasoning blocks, a preface line ending in a colon (when the original is given and its
// own first line does not end in one), code fences (unless the original opens with one), <text> tags, an answer
// label and, unless the original was quoted itself, the quotation marks around it.
std::string cleanModelText(std::string_view reply, std::optional<std::string_view> original = std::nullopt);

// Whether the trimmed text opens with one of " « “ „ ' ` ‚ and closes with one of " » ” “ ' ` ‘ ’.
bool isQuoted(std::optional<std::string_view> text);

}  // namespace tolvex::TextAssist
