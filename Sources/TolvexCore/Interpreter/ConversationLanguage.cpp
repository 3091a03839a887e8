/*
 * Weighs several kinds of evidence for the language of a turn: the letters of its text, a
 * statistical recogniser, families of related languages, classification probabilities and the
 * log-probabilities of competing recognitions. The matching functions give back one of the
 * caller's two strings, or nothing when the evidence is missing or contradictory, so that a weaker
 * source can be tried next. Table lookups go through code(), whereas the two strings themselves
 * are compared whole. Classifications pass one shared confidence test, and the choice between two
 * recognitions checks usability before anything else. The tables are built on first use and not
 * changed afterwards.
 */
#include "Interpreter/ConversationLanguage.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Recognition/Hallucinations.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Trim.hpp"

namespace tolvex::ConversationLanguage {

namespace {

using Codes = std::set<std::string, std::less<>>;

// Both ends belong to the range.
struct ScalarRange {
    char32_t first;
    char32_t last;
};

constexpr std::array<ScalarRange, 4> kanaRanges{
    {{0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9F}}};
constexpr std::array<ScalarRange, 3> hanRanges{{{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xF900, 0xFAFF}}};

bool inAny(char32_t scalar, std::span<const ScalarRange> ranges) {
    return std::ranges::any_of(ranges,
                               [&](const ScalarRange& range) { return scalar >= range.first && scalar <= range.last; });
}

// Han characters count for japanese as well as for han, so the share of letters cannot separate
// these two; scriptMatch looks for kana instead.
bool inScript(char32_t scalar, Script script) {
    static constexpr std::array<ScalarRange, 4> latin{{{0x41, 0x5A}, {0x61, 0x7A}, {0xC0, 0x24F}, {0x1E00, 0x1EFF}}};
    static constexpr std::array<ScalarRange, 1> cyrillic{{{0x400, 0x52F}}};
    static constexpr std::array<ScalarRange, 2> greek{{{0x370, 0x3FF}, {0x1F00, 0x1FFF}}};
    static constexpr std::array<ScalarRange, 4> arabic{
        {{0x600, 0x6FF}, {0x750, 0x77F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}};
    static constexpr std::array<ScalarRange, 2> hebrew{{{0x590, 0x5FF}, {0xFB1D, 0xFB4F}}};
    static constexpr std::array<ScalarRange, 1> devanagari{{{0x900, 0x97F}}};
    static constexpr std::array<ScalarRange, 3> hangul{{{0xAC00, 0xD7AF}, {0x1100, 0x11FF}, {0x3130, 0x318F}}};
    switch (script) {
        case Script::latin:
            return inAny(scalar, latin);
        case Script::cyrillic:
            return inAny(scalar, cyrillic);
        case Script::greek:
            return inAny(scalar, greek);
        case Script::arabic:
            return inAny(scalar, arabic);
        case Script::hebrew:
            return inAny(scalar, hebrew);
        case Script::devanagari:
            return inAny(scalar, devanagari);
        case Script::hangul:
            return inAny(scalar, hangul);
        case Script::japanese:
            return inAny(scalar, kanaRanges) || inAny(scalar, hanRanges);
        case Script::han:
            return inAny(scalar, hanRanges);
    }
    // Reached only by a value that is none of the enumerators, as each of them returns above. A
    // new Script needs a case here, or no letter will ever count for it.
    return false;
}

bool isAlphabetic(char32_t scalar) { return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_ALPHABETIC); }

std::size_t letterCount(std::string_view text) {
    std::size_t letters = 0;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) { letters += isAlphabetic(point.value) ? 1 : 0; });
    return letters;
}

// The whole text is walked even after a hit, so `found` has to keep its value once it is true.
bool containsAnyOf(std::string_view text, std::u32string_view scalars) {
    bool found = false;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        found = found || scalars.find(point.value) != std::u32string_view::npos;
    });
    return found;
}

// Letters Russian uses and Bulgarian or Ukrainian do not, and letters only Ukrainian uses.
constexpr std::u32string_view russianNotBulgarian = U"ыэёЫЭЁ";
// The hard sign is listed here but not above, because Bulgarian writes it too and it would prove
// nothing against Bulgarian.
constexpr std::u32string_view russianNotUkrainian = U"ыэъёЫЭЪЁ";
constexpr std::u32string_view ukrainianOnly = U"іїєґІЇЄҐ";

// The languages nlLanguageMatch may ask the recogniser about; both of a pair have to be listed.
// "sl" is not, so Croatian and Slovenian are a close pair whose texts the recogniser is not asked
// about.
const Codes& nlSupported() {
    static const Codes codes{"en", "ru", "uk", "pl", "id", "cs", "de", "es", "fr", "it", "nl", "pt", "vi", "tr",
                             "ar", "hi", "ko", "ja", "bg", "da", "el", "fi", "hr", "hu", "ro", "sk", "sv"};
    return codes;
}

// Read by isClosePair alone and narrower than the wide tier of groupTiers: "en" is in no family,
// so English and German are not a close pair although they share a group there.
const std::vector<Codes>& closeSameScriptFamilies() {
    static const std::vector<Codes> families{
        {"ru", "uk", "bg"}, {"pl", "cs", "sk", "hr", "sl"}, {"es", "pt", "it", "fr", "ro"}, {"de", "nl", "da", "sv"}};
    return families;
}

// Narrow groups first.
const std::vector<std::vector<Codes>>& groupTiers() {
    // The order of the tiers decides results. For a detected "sk" with "pl" and "hr" the first
    // tier names only "pl"; the second holds all three in one group and, asked first, would leave
    // the question open.
    static const std::vector<std::vector<Codes>> tiers{{{"pl", "cs", "sk"},
                                                        {"hr", "sl", "bs"},
                                                        {"ru", "uk", "be"},
                                                        {"bg", "mk", "sr"},
                                                        {"es", "pt", "ca", "gl"},
                                                        {"sv", "da", "no", "nb", "nn"},
                                                        {"de", "nl"}},
                                                       {{"pl", "cs", "sk", "hr", "sl", "bs"},
                                                        {"ru", "uk", "bg", "be", "sr", "mk"},
                                                        {"es", "pt", "it", "fr", "ro", "ca", "gl"},
                                                        {"en", "de", "nl", "sv", "da", "no", "nb", "nn"},
                                                        {"tr", "az", "kk", "uz"},
                                                        {"id", "ms"},
                                                        {"hi", "ur", "mr", "ne"}}};
    return tiers;
}

// The language of a and b whose code is `wanted`.
const std::string& withCode(std::string_view wanted, const std::string& a, const std::string& b) {
    // The code of b is not checked, so the caller must know that one of the two has the wanted
    // code. The reference is to an argument and lives no longer than that.
    return code(a) == wanted ? a : b;
}

std::optional<std::string> sameScriptLetterMatch(std::string_view text, const std::string& a, const std::string& b) {
    // As a set the pair compares equal whichever way round a and b come. Two equal codes collapse
    // into one entry and match none of the pairs below.
    const Codes pair{code(a), code(b)};
    // Only the presence of a letter is evidence. A text without these letters may still be
    // Russian, so the answer here is Russian or nothing, never Bulgarian.
    if (pair == Codes{"ru", "bg"})
        return containsAnyOf(text, russianNotBulgarian) ? std::optional(withCode("ru", a, b)) : std::nullopt;
    if (pair == Codes{"ru", "uk"}) {
        const bool russian = containsAnyOf(text, russianNotUkrainian);
        const bool ukrainian = containsAnyOf(text, ukrainianOnly);
        // Letters of both languages contradict each other and letters of neither say nothing; both
        // cases stay undecided.
        if (russian == ukrainian) return std::nullopt;
        return withCode(russian ? "ru" : "uk", a, b);
    }
    if (pair == Codes{"uk", "bg"})
        return containsAnyOf(text, ukrainianOnly) ? std::optional(withCode("uk", a, b)) : std::nullopt;
    return std::nullopt;
}

// The language whose script holds at least 70 % of the letters while the other's holds at most 15 %.
std::optional<std::string> letterShareMatch(std::string_view text, const std::string& a, const std::string& b) {
    constexpr double leadingShare = 0.7;
    constexpr double trailingShare = 0.15;
    const Script scriptA = script(a);
    const Script scriptB = script(b);
    std::size_t letters = 0, inA = 0, inB = 0;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        // Digits, spaces and punctuation are left out, but letters of a third script still count
        // in the total and lower both shares.
        if (!isAlphabetic(point.value)) return;
        ++letters;
        inA += inScript(point.value, scriptA) ? 1 : 0;
        inB += inScript(point.value, scriptB) ? 1 : 0;
    });
    // Also keeps the divisions below from dividing by zero.
    if (letters < 2) return std::nullopt;
    const double shareA = static_cast<double>(inA) / static_cast<double>(letters);
    const double shareB = static_cast<double>(inB) / static_cast<double>(letters);
    // Both limits must hold. Six Cyrillic and two Latin letters give 0.75 and 0.25, which is
    // undecided since 0.25 is above 0.15; twelve and two give about 0.86 and 0.14, which names the
    // Cyrillic language.
    if (shareA >= leadingShare && shareB <= trailingShare) return a;
    if (shareB >= leadingShare && shareA <= trailingShare) return b;
    return std::nullopt;
}

// Whether a decision names `label` with at least decisionConfidentProbability and a lead of decisionMinMargin over
// its runner-up (1 - p when it names nothing else).
bool isConfidentFor(const std::optional<CloudLanguageDecision>& decision, std::string_view label) {
    if (!decision || decision->language != label) return false;
    const auto found = decision->probabilities.find(std::string(label));
    // A label without a probability of its own cannot be confident, even though the decision names
    // it.
    if (found == decision->probabilities.end()) return false;
    const double probability = found->second;
    if (probability < decisionConfidentProbability) return false;
    std::optional<double> runnerUp;
    for (const auto& [other, share] : decision->probabilities)
        if (other != label) runnerUp = std::max(runnerUp.value_or(share), share);
    // With no other label a probability of 0.7 has the runner-up 0.3 and leads by 0.4. Listed
    // rivals can fail it: 0.65 against 0.5 leads by only 0.15.
    return probability - runnerUp.value_or(1 - probability) >= decisionMinMargin;
}

}  // namespace

std::string code(std::string_view language) {
    const std::string lower = text::lowercased(language);
    std::size_t end = 0;
    // Counts code points rather than bytes, so the cut never falls inside a multi-byte character.
    // A shorter string is returned whole, and "pt-BR" becomes "pt".
    for (int taken = 0; taken < 2 && end < lower.size(); ++taken) end += text::codePointAt(lower, end).length;
    return lower.substr(0, end);
}

Script script(std::string_view language) {
    static const std::map<std::string, Script, std::less<>> scripts{
        {"ru", Script::cyrillic},   {"uk", Script::cyrillic},   {"bg", Script::cyrillic}, {"be", Script::cyrillic},
        {"sr", Script::cyrillic},   {"mk", Script::cyrillic},   {"kk", Script::cyrillic}, {"el", Script::greek},
        {"ar", Script::arabic},     {"fa", Script::arabic},     {"ur", Script::arabic},   {"he", Script::hebrew},
        {"hi", Script::devanagari}, {"mr", Script::devanagari}, {"ko", Script::hangul},   {"ja", Script::japanese},
        {"zh", Script::han}};
    // The lookup uses the code, so a region such as the one in "zh-TW" makes no difference.
    const auto found = scripts.find(code(language));
    return found == scripts.end() ? Script::latin : found->second;
}

bool containsKana(std::string_view text) {
    bool found = false;
    text::forEachCodePoint(text,
                           [&](const text::CodePoint& point) { found = found || inAny(point.value, kanaRanges); });
    return found;
}

bool isRejectedOther(const std::optional<CloudLanguageDecision>& decision) {
    return isConfidentFor(decision, otherLanguage);
}

std::optional<std::string> inferFromFallback(const std::optional<std::string>& detected, std::string_view text,
                                             const std::string& a, const std::string& b) {
    // With no detected language the text is the only evidence, and here the statistical recogniser
    // may be asked as well; the path below uses letters only.
    if (!detected) return textLanguageMatch(text, a, b);
    const auto byGroup = groupMatch(*detected, a, b);
    const auto byScript = scriptMatch(text, a, b);
    if (!byGroup) return byScript;
    // The two sources must not contradict each other. A detected "pl" with "cs" and "ru" points to
    // "cs", but a Cyrillic text points to "ru", so the result is nothing. A text that tells
    // nothing leaves the group's answer standing.
    if (byScript && byScript != byGroup) return std::nullopt;
    return byGroup;
}

bool isClosePair(std::string_view a, std::string_view b) {
    const std::string codeA = code(a);
    const std::string codeB = code(b);
    // Variants of one language, such as "pt-BR" and "pt-PT", are not a close pair, although their
    // shared code is in a family.
    if (codeA == codeB) return false;
    return std::ranges::any_of(closeSameScriptFamilies(),
                               [&](const Codes& family) { return family.contains(codeA) && family.contains(codeB); });
}

std::optional<std::string> scriptMatch(std::string_view text, const std::string& a, const std::string& b) {
    if (a == b) return std::nullopt;
    const Script scriptA = script(a);
    const Script scriptB = script(b);
    if (scriptA == scriptB) return sameScriptLetterMatch(text, a, b);
    // Kana proves Japanese, but a text without it may be either language, so the absence of kana
    // gives nothing rather than Chinese.
    if (scriptA == Script::japanese && scriptB == Script::han)
        return containsKana(text) ? std::optional(a) : std::nullopt;
    if (scriptA == Script::han && scriptB == Script::japanese)
        return containsKana(text) ? std::optional(b) : std::nullopt;
    return letterShareMatch(text, a, b);
}

std::optional<std::string> nlLanguageMatch(std::string_view text, const std::string& a, const std::string& b,
                                           const LanguageRecognizer& recognizer) {
    constexpr std::size_t leastLetters = 6;
    constexpr double decidingShare = 0.85;
    const std::string codeA = code(a);
    const std::string codeB = code(b);
    // These checks come before the recogniser is called, so an unsuitable pair or a short text
    // costs no recognition.
    if (codeA == codeB || !nlSupported().contains(codeA) || !nlSupported().contains(codeB)) return std::nullopt;
    if (letterCount(text) < leastLetters) return std::nullopt;
    // Constrained to the two languages, their shares become probabilities that sum to one.
    std::optional<double> shareA, shareB;
    for (const auto& hypothesis : recognizer.hypotheses(text)) {
        // If a code occurs twice, the later share replaces the earlier one.
        if (hypothesis.code == codeA) shareA = hypothesis.probability;
        if (hypothesis.code == codeB) shareB = hypothesis.probability;
    }
    // Shares are measured against each other, not against everything the recogniser reported: 0.6
    // and 0.06 give 0.91 and decide, 0.5 and 0.2 give 0.71 and do not. A language without a
    // hypothesis counts as zero, so the other one then has the full share.
    const double sum = shareA.value_or(0) + shareB.value_or(0);
    if (sum <= 0) return std::nullopt;
    if (shareA.value_or(0) / sum >= decidingShare) return a;
    if (shareB.value_or(0) / sum >= decidingShare) return b;
    return std::nullopt;
}

std::optional<std::string> textLanguageMatch(std::string_view text, const std::string& a, const std::string& b) {
    if (a == b) return std::nullopt;
    // Different scripts are told apart by their letters without the recogniser. When it stays
    // undecided on a shared script, the distinctive letters still get their turn.
    if (script(a) == script(b))
        if (auto read = nlLanguageMatch(text, a, b)) return read;
    return scriptMatch(text, a, b);
}

std::optional<std::string> groupMatch(std::string_view detected, const std::string& a, const std::string& b) {
    if (a == b) return std::nullopt;
    const std::string codeDetected = code(detected);
    const std::string codeA = code(a);
    const std::string codeB = code(b);
    // The first tier that names either language ends the search. A detected "bg" with "ru" and
    // "uk" finds neither in its narrow group and both in the wide one, so the result is nothing.
    for (const auto& tier : groupTiers()) {
        bool namesA = false, namesB = false;
        for (const auto& group : tier) {
            if (!group.contains(codeDetected)) continue;
            namesA = namesA || group.contains(codeA);
            namesB = namesB || group.contains(codeB);
        }
        if (namesA && namesB) return std::nullopt;
        if (namesA) return a;
        if (namesB) return b;
    }
    return std::nullopt;
}

// The text is trimmed first so that surrounding blanks do not reach the hallucination test.
bool isUsable(std::string_view text) {
    const std::string trimmed = text::trimmed(text);
    return !trimmed.empty() && !isLikelyHallucination(trimmed);
}

std::string normalizedLetters(std::string_view text) {
    const std::string lower = text::lowercased(text);
    std::string letters;
    text::forEachCodePoint(lower, [&](const text::CodePoint& point) {
        // The offsets refer to the lower-cased copy and must be applied to it, as lower-casing can
        // change the byte length. "Hello, world!" becomes "helloworld".
        if (isAlphabetic(point.value)) letters.append(lower, point.offset, point.length);
    });
    return letters;
}

// Works by usability first and compares log-probabilities only when both texts are usable. If
// neither is, the primary wins. Both candidates are copied into the result, so it does not depend
// on the arguments afterwards.
Picked pickBetter(const Candidate& primary, const Candidate& alternate, double preferPrimaryMargin,
                  bool preferAlternateOnTie) {
    const bool alternateUsable = isUsable(alternate.result.text);
    const bool primaryUsable = isUsable(primary.result.text);
    bool alternateWins = false;
    if (!primaryUsable)
        alternateWins = alternateUsable;
    else if (alternateUsable) {
        const auto& primaryLogprob = primary.result.avgLogprob;
        const auto& alternateLogprob = alternate.result.avgLogprob;
        // `preferAlternateOnTie` matters only here, where a log-probability is missing and no
        // comparison is possible. Two equal values with a margin of zero go to the primary.
        if (!primaryLogprob || !alternateLogprob)
            alternateWins = preferAlternateOnTie;
        else
            alternateWins = *alternateLogprob > *primaryLogprob + preferPrimaryMargin;
    }
    return alternateWins ? Picked{alternate, primary} : Picked{primary, alternate};
}

// Goes from the strongest evidence to the weakest and returns at the first that decides; `first`
// is the default throughout. The `lang` of each candidate has to be spelled exactly as a or b,
// because it is compared with an answer that is one of those strings.
ClosePairPick pickClosePair(const Candidate& first, const Candidate& second, const std::string& a,
                            const std::string& b) {
    constexpr double sameTextLogprobGap = 0.05;
    const auto pick = [&](bool secondWins, bool bySignal, bool byCoherence) {
        return secondWins ? ClosePairPick{second, first, bySignal, byCoherence}
                          : ClosePairPick{first, second, bySignal, byCoherence};
    };
    const bool firstUsable = isUsable(first.result.text);
    const bool secondUsable = isUsable(second.result.text);
    // When neither text is usable the first still wins, but without the mark of a decision by
    // signal.
    if (!secondUsable) return pick(false, firstUsable, false);
    if (!firstUsable) return pick(true, true, false);
    // A recognition that reads as the other candidate's language is the wrong one.
    const bool firstReadsAsSecond = textLanguageMatch(first.result.text, a, b) == second.lang;
    const bool secondReadsAsFirst = textLanguageMatch(second.result.text, a, b) == first.lang;
    // Only a one-sided mismatch decides. If a "ru" and a "uk" recognition both read as Ukrainian,
    // the "uk" one wins. If each reads as the other's language, or neither does, the
    // log-probabilities are compared.
    if (firstReadsAsSecond != secondReadsAsFirst) return pick(firstReadsAsSecond, true, true);
    const auto& firstLogprob = first.result.avgLogprob;
    const auto& secondLogprob = second.result.avgLogprob;
    if (!firstLogprob || !secondLogprob) return pick(false, false, false);
    // The same letters with nearly equal scores mean that both recognitions agree, so the first is
    // kept and this counts as a signal.
    if (normalizedLetters(first.result.text) == normalizedLetters(second.result.text) &&
        std::abs(*firstLogprob - *secondLogprob) < sameTextLogprobGap)
        return pick(false, true, false);
    // Equal log-probabilities leave the first as the winner.
    return pick(*secondLogprob > *firstLogprob, true, false);
}

std::optional<std::string> confidentChoice(const std::optional<CloudLanguageDecision>& decision, const std::string& a,
                                           const std::string& b) {
    // The label is compared as a whole string, so a decision for "pt" does not match "pt-BR".
    if (!decision || (decision->language != a && decision->language != b)) return std::nullopt;
    if (!isConfidentFor(decision, decision->language)) return std::nullopt;
    return decision->language == a ? a : b;
}

bool confidentSingle(const std::optional<CloudLanguageDecision>& decision, const std::string& expected) {
    return isConfidentFor(decision, expected);
}

std::optional<std::string> acceptedLanguage(const std::optional<CloudLanguageDecision>& decision, const std::string& a,
                                            const std::string& b) {
    if (a != b) return confidentChoice(decision, a, b);
    return confidentSingle(decision, a) ? std::optional(a) : std::nullopt;
}

// Separates a stop by the caller from a failure of the recogniser by looking at the token, not at
// the type of the exception. A result that arrives although the stop came during the call is still
// returned.
std::optional<CloudTranscription> tryTranscribe(const std::string& language, bool fallbackNonEmpty,
                                                const Transcribe& transcribe, std::stop_token stop) {
    // Checked before the call so that no recognition starts for a caller that has already stopped.
    if (stop.stop_requested()) throw CancellationError();
    try {
        return transcribe(language, stop);
    } catch (...) {
        // A stop of the call's own caller is a cancellation; any other failure, a CancellationError included, is
        // the recogniser's.
        if (stop.stop_requested()) throw CancellationError();
        // The failure is dropped here without a trace; an empty result is all the caller sees of
        // it.
        if (fallbackNonEmpty) return std::nullopt;
        throw;
    }
}

std::ostream& operator<<(std::ostream& out, const Candidate& candidate) {
    return FieldPrinter(out)("lang", candidate.lang)("result", candidate.result).done();
}

std::ostream& operator<<(std::ostream& out, Script script) {
    switch (script) {
        case Script::latin:
            return out << "latin";
        case Script::cyrillic:
            return out << "cyrillic";
        case Script::greek:
            return out << "greek";
        case Script::arabic:
            return out << "arabic";
        case Script::hebrew:
            return out << "hebrew";
        case Script::devanagari:
            return out << "devanagari";
        case Script::hangul:
            return out << "hangul";
        case Script::japanese:
            return out << "japanese";
        case Script::han:
            return out << "han";
    }
    // A value outside the enumerators is printed as its number.
    return out << "Script " << int(script);
}

std::ostream& operator<<(std::ostream& out, const TurnResult& turnResult) {
    return FieldPrinter(out)("language", turnResult.language)("text", turnResult.text)(
               "avgLogprob", turnResult.avgLogprob)("retried", turnResult.retried)
        .done();
}

}  // namespace tolvex::ConversationLanguage
