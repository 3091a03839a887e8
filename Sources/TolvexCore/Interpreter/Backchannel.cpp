/*
 * Tells listener noises from real speech by blanking out sound notes, lower-casing the rest,
 * splitting it into runs of letters and testing each run against the token patterns. One word that
 * matches neither pattern makes the whole turn count as speech.
 */
#include "Interpreter/Backchannel.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Interpreter/Patterns.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::Interpreter {

namespace {

constexpr std::size_t maxBackchannelWords = 6;

// Letters and marks stay; every other scalar becomes a space, so words are what remains between spaces.
std::vector<std::string> letterWords(std::string_view text) {
    std::string spaced;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        // Marks are kept so that a letter followed by a combining accent stays inside one word. A
        // hyphen does split: "mm-hmm" counts as two of the six words.
        const bool keeps = (U_GET_GC_MASK(static_cast<UChar32>(point.value)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
        if (keeps)
            spaced += text.substr(point.offset, point.length);
        else
            spaced += ' ';
    });
    std::vector<std::string> words;
    for (std::size_t at = 0; at < spaced.size();) {
        const auto end = std::min(spaced.find(' ', at), spaced.size());
        if (end > at) words.push_back(spaced.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

}  // namespace

bool isBackchannel(std::string_view text) {
    const auto withoutNotes =
        Patterns::soundDescription().replaceAll(text, [](const text::RegexMatch&) { return std::string(" "); });
    const auto words = letterWords(text::lowercased(withoutNotes));
    // No letters are left, so "..." or a lone sound note is a backchannel, while blank text is
    // not.
    if (words.empty()) return !JSCompat::trim(text).empty();
    if (words.size() > maxBackchannelWords) return false;
    return std::all_of(words.begin(), words.end(), [](const std::string& word) {
        return Patterns::backchannelToken().search(word) || Patterns::backchannelRun().search(word);
    });
}

}  // namespace tolvex::Interpreter
