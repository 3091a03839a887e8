/*
 * Cuts a shown sentence into tokens, gives each a weight in place of a duration, and turns a
 * playing time into the index of the token to mark. The three steps share one indexing: the
 * weights keep a 0 for white space instead of dropping it, so the index that comes out also fits
 * the list of tokens. isWordToken decides both which characters become Chinese tokens and which
 * tokens weigh nothing. The only state is the patterns, each compiled on first use and then kept.
 */
#include "SpeechOutput/SpeechTextShownWords.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>

#include "SpeechOutput/SpeechText.hpp"
#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::SpeechText {

namespace {

// The time a sentence's first word is marked before the mark starts to move.
constexpr double leadInMs = 150;

const text::Regex& spaces() {
    static const text::Regex pattern = JSCompat::regex("\\s+");
    return pattern;
}

// One match is one character, so the number of matches serves as the letter count.
const text::Regex& letterOrNumber() {
    static const text::Regex pattern = JSCompat::regex("[\\p{L}\\p{N}]");
    return pattern;
}

const text::Regex& digit() {
    static const text::Regex pattern = JSCompat::regex("\\d");
    return pattern;
}

// A clause mark, and after it only closing quotes and brackets.
const text::Regex& clauseEnd() {
    // Tied to the end of the token: the comma in "3,5" does not count, the one in "five," does.
    static const text::Regex pattern = JSCompat::regex("[,;:—–、，][\"»”)」』]*$");
    return pattern;
}

const text::Regex& sentenceEnd() {
    static const text::Regex pattern = JSCompat::regex("[.!?…。！？][\"»”)」』]*$");
    return pattern;
}

// The main block of Chinese ideographs and its Extension A; kana and hangul lie outside both
// ranges.
bool isIdeograph(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

int ideographCount(std::string_view token) {
    int count = 0;
    text::forEachCodePoint(token, [&](const text::CodePoint& point) { count += isIdeograph(point.value) ? 1 : 0; });
    return count;
}

// Examples without speech rules: "Hello," weighs 5 + 3 = 8, "42" weighs 2 + 2 × 2 = 6, and a lone
// dash is raised from 0 to 1 and then gets 3 for its pause, so 4.
int tokenWeight(std::string_view token, std::optional<SpeechLang> lang) {
    if (!isWordToken(token)) return 0;
    const std::string spoken = lang ? prepareSpeechText(token, *lang) : std::string(token);
    const auto letters = static_cast<int>(letterOrNumber().allMatches(spoken).size());
    // Without speech rules a digit stays a digit, yet takes about as long to say as a short word.
    const int extra = lang ? 0 : 2 * static_cast<int>(digit().allMatches(token).size());
    // An ideograph is also a letter, so it has been counted once already and weighs 2 in all.
    const int weight = std::max(1, letters + extra + ideographCount(token));
    if (clauseEnd().search(token)) return weight + 3;
    if (sentenceEnd().search(token)) return weight + 5;
    return weight;
}

std::vector<std::string> scalarTokens(std::string_view text) {
    std::vector<std::string> tokens;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        const auto scalar = text.substr(point.offset, point.length);
        if (isWordToken(scalar)) tokens.emplace_back(scalar);
    });
    return tokens;
}

// "Hi  you" gives "Hi", the two spaces and "you". Empty pieces, as before leading white space, are
// left out.
std::vector<std::string> spaceSeparatedTokens(std::string_view text) {
    std::vector<std::string> tokens;
    const auto add = [&](std::string_view piece) {
        if (!piece.empty()) tokens.emplace_back(piece);
    };
    std::size_t last = 0;
    for (const text::RegexMatch& run : spaces().allMatches(text)) {
        add(text.substr(last, run.begin() - last));
        add(text.substr(run.begin(), run.end() - run.begin()));
        last = run.end();
    }
    add(text.substr(last));
    return tokens;
}

}  // namespace

std::vector<std::string> splitShownWords(std::string_view text, std::string_view language) {
    const std::string code = text::lowercased(language);
    if (code.starts_with("zh")) return scalarTokens(text);
    // Japanese text without CJK characters falls through to the split at white space.
    if (code.starts_with("ja") && CJK::contains(text)) return CJK::tokens(text);
    return spaceSeparatedTokens(text);
}

std::vector<int> wordSpeechWeights(std::span<const std::string> tokens, std::string_view language) {
    const std::optional<SpeechLang> lang = speechLangOf(language);
    std::vector<int> weights;
    weights.reserve(tokens.size());
    for (const std::string& token : tokens) weights.push_back(tokenWeight(token, lang));
    return weights;
}

bool isWordToken(std::string_view token) { return !JSCompat::trim(token).empty(); }

int wordIndexAt(std::span<const int> weights, double elapsedMs, double totalMs) {
    if (elapsedMs < 0 || elapsedMs > totalMs || weights.empty()) return -1;
    // The 64-bit start value makes the whole sum 64-bit, so many large weights do not overflow
    // int.
    const auto sum = std::accumulate(weights.begin(), weights.end(), std::int64_t{0});
    if (sum == 0) return -1;
    // Weights 5, 0, 8 and 1150 ms in all: at 650 ms the position is 13 × 500 ÷ 1000 = 6.5, past
    // the first 5 and below 13, so the answer is index 2. The lower bound of 1 keeps a sentence no
    // longer than the lead-in from dividing by zero or less.
    const double position =
        static_cast<double>(sum) * std::max(elapsedMs - leadInMs, 0.0) / std::max(totalMs - leadInMs, 1.0);
    std::int64_t running = 0;
    int lastWeighed = -1;
    for (std::size_t index = 0; index < weights.size(); ++index) {
        if (weights[index] == 0) continue;
        running += weights[index];
        lastWeighed = static_cast<int>(index);
        if (position < static_cast<double>(running)) return lastWeighed;
    }
    // At the very end the position can equal the sum, which no running total exceeds; the last
    // token with a weight then stays marked.
    return lastWeighed;
}

}  // namespace tolvex::SpeechText
