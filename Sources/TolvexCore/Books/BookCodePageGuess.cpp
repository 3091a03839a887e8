#include "Books/BookCodePageGuess.hpp"

#include <unicode/uchar.h>
#include <unicode/ucsdet.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "Books/BookTextDecoding.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t guessSampleBytes = 64 * 1024;
// The detector answers 100 for a short sentence in the right multi-byte encoding and far less for a wrong one.
constexpr std::int32_t sureMultiByteConfidence = 50;
// Single-byte guesses this close to the detector's best are weighed by their letters.
constexpr std::int32_t closeConfidence = 5;
constexpr double cyrillicWordsShare = 0.8;

constexpr std::array<std::string_view, 5> multiByteCodePages{"Shift_JIS", "EUC-JP", "GB18030", "Big5", "EUC-KR"};
constexpr std::array<std::string_view, 14> singleByteCodePages{
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256",
    "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-9",   "KOI8-R"};
// windows-1251 first: it wins a tie.
constexpr std::array<const char*, 4> cyrillicCodePages{"windows-1251", "KOI8-R", "IBM866", "ISO-8859-5"};

struct DetectorGuess {
    std::string codePage;
    std::int32_t confidence = 0;
    std::string language;
};

bool isMultiByteCodePage(std::string_view codePage) {
    return std::ranges::find(multiByteCodePages, codePage) != multiByteCodePages.end();
}

// The detector's guesses among the code pages a book may come in, best first.
std::vector<DetectorGuess> detectorGuesses(std::string_view sample) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    ucsdet_setText(detector.get(), sample.data(), static_cast<std::int32_t>(sample.size()), &status);
    std::int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    std::vector<DetectorGuess> guesses;
    for (std::int32_t at = 0; U_SUCCESS(status) && at < count; ++at) {
        const std::string_view name = ucsdet_getName(matches[at], &status);
        if (!isMultiByteCodePage(name) && std::ranges::find(singleByteCodePages, name) == singleByteCodePages.end())
            continue;
        guesses.push_back(
            {std::string(name), ucsdet_getConfidence(matches[at], &status), ucsdet_getLanguage(matches[at], &status)});
    }
    return U_SUCCESS(status) ? guesses : std::vector<DetectorGuess>{};
}

// Calls `visit(word)` with the code points of every run of letters (and their marks) of the text.
template <typename Visitor>
void forEachLetterRun(std::u16string_view units, Visitor&& visit) {
    std::vector<UChar32> word;
    for (std::size_t at = 0; at < units.size();) {
        UChar32 point = 0;
        U16_NEXT(units.data(), at, units.size(), point);
        if (u_isalpha(point) || u_getCombiningClass(point) > 0) {
            word.push_back(point);
        } else if (!word.empty()) {
            visit(std::as_const(word));
            word.clear();
        }
    }
    if (!word.empty()) visit(std::as_const(word));
}

UScriptCode letterScript(UChar32 point) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(point, &status);
}

// Whether the letters of a word all belong to one script (marks and shared letters aside).
bool isOneScript(const std::vector<UChar32>& word) {
    std::optional<UScriptCode> seen;
    for (const UChar32 point : word) {
        const UScriptCode script = letterScript(point);
        if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
        if (seen && *seen != script) return false;
        seen = script;
    }
    return true;
}

// The letters of a script in running text with their shares, per mille.
struct LetterShares {
    std::u16string_view letters;
    std::span<const double> perMille;
};

// Russian, Ukrainian, Bulgarian and Serbian letters.
constexpr std::array<double, 44> cyrillicPerMille{110, 85, 80, 74, 67, 63, 55,  47, 45, 44, 35, 32, 30, 28, 26,
                                                  20,  19, 17, 17, 16, 16, 14,  12, 10, 9,  7,  6,  5,  4,  3,
                                                  3,   2,  2,  50, 6,  4,  0.5, 10, 20, 10, 10, 8,  3,  2};
constexpr LetterShares cyrillicShares{u"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъёіїєґўјљњћђџ", cyrillicPerMille};
constexpr std::array<double, 35> greekPerMille{100, 80, 70, 60, 75, 60, 45, 60, 45, 40, 40, 40, 35, 30, 25, 15, 18, 18,
                                               13,  10, 8,  7,  5,  4,  2,  20, 20, 15, 20, 20, 10, 10, 1,  1,  1};
constexpr LetterShares greekShares{u"αοιετσνηυρπκμλςωγδθχφβξζψάέήίόύώϊϋΐ", greekPerMille};

// How usual the letters of a text are in the script: the log of each letter's share, less for a capital inside a
// word and much less for any other character above ASCII, which a right reading rarely gives.
double letterLikelihood(std::u16string_view units, const LetterShares& shares) {
    double likelihood = 0;
    bool afterSmallLetter = false;
    for (std::size_t at = 0; at < units.size();) {
        UChar32 point = 0;
        U16_NEXT(units.data(), at, units.size(), point);
        const UChar32 small = u_tolower(point);
        const std::size_t letter =
            small > 0xFFFF ? std::u16string_view::npos : shares.letters.find(static_cast<char16_t>(small));
        if (letter != std::u16string_view::npos) {
            likelihood += std::log(shares.perMille[letter] / 1000);
            if (small != point && afterSmallLetter) likelihood -= 4;
        } else if (point >= 0x80 && !u_isUWhiteSpace(point)) {
            likelihood -= 12;
        }
        afterSmallLetter = u_isalpha(point) && small == point;
    }
    return likelihood;
}

// Whether most words with a letter above ASCII are Cyrillic throughout, as in a Cyrillic text and unlike a Latin
// one read in a Cyrillic code page ("fьr").
bool isMostlyCyrillic(std::u16string_view units) {
    std::size_t words = 0;
    std::size_t cyrillic = 0;
    forEachLetterRun(units, [&](const std::vector<UChar32>& word) {
        if (std::ranges::all_of(word, [](UChar32 point) { return point < 0x80; })) return;
        ++words;
        cyrillic += std::ranges::all_of(word, [](UChar32 point) { return letterScript(point) == USCRIPT_CYRILLIC; });
    });
    return words > 0 && static_cast<double>(cyrillic) >= cyrillicWordsShare * static_cast<double>(words);
}

// How plausibly the letters above ASCII sit in words: one point for each in a word of one script, minus two for
// each in a word that mixes scripts and for each symbol stuck between two letters ("Za¿ó³æ").
std::int64_t letterPlausibility(std::u16string_view units) {
    std::int64_t score = 0;
    forEachLetterRun(units, [&](const std::vector<UChar32>& word) {
        const auto above = std::ranges::count_if(word, [](UChar32 point) { return point >= 0x80; });
        score += isOneScript(word) ? above : -2 * above;
    });
    UChar32 before = 0;
    UChar32 current = 0;
    for (std::size_t at = 0; at < units.size();) {
        UChar32 next = 0;
        U16_NEXT(units.data(), at, units.size(), next);
        const auto type = static_cast<UCharCategory>(u_charType(current));
        const bool punctuation = type == U_DASH_PUNCTUATION || type == U_INITIAL_PUNCTUATION ||
                                 type == U_FINAL_PUNCTUATION || type == U_NON_SPACING_MARK;
        if (current >= 0x80 && !u_isalpha(current) && !punctuation && u_isalpha(before) && u_isalpha(next)) score -= 2;
        before = current;
        current = next;
    }
    return score;
}

struct LikelyReading {
    std::string codePage;
    double likelihood = -INFINITY;
};

LikelyReading mostCyrillicReading(std::string_view sample) {
    LikelyReading best{cyrillicCodePages.front()};
    for (const char* codePage : cyrillicCodePages) {
        const double likelihood = letterLikelihood(lossyCodePageUnits(sample, codePage), cyrillicShares);
        if (likelihood > best.likelihood) best = {codePage, likelihood};
    }
    return best;
}

// The detector's single-byte guesses close to its best, then the usual Latin code pages, which it does not always
// offer for a short text.
std::vector<std::string> singleByteCandidates(const std::vector<DetectorGuess>& guesses) {
    std::vector<std::string> candidates;
    std::optional<std::int32_t> bestConfidence;
    for (const DetectorGuess& guess : guesses) {
        if (isMultiByteCodePage(guess.codePage)) continue;
        if (!bestConfidence) bestConfidence = guess.confidence;
        if (guess.confidence + closeConfidence < *bestConfidence) break;
        candidates.push_back(guess.codePage);
    }
    for (const char* usual : {"windows-1252", "ISO-8859-2"})
        if (std::ranges::find(candidates, usual) == candidates.end()) candidates.emplace_back(usual);
    return candidates;
}

// The candidate whose letters sit most plausibly in words; the earlier one on a tie.
std::string mostPlausibleSingleByte(std::string_view sample, const std::vector<DetectorGuess>& guesses) {
    std::string best;
    std::int64_t bestScore = 0;
    for (const std::string& codePage : singleByteCandidates(guesses)) {
        const std::int64_t score = letterPlausibility(lossyCodePageUnits(sample, codePage.c_str()));
        if (best.empty() || score > bestScore) best = codePage, bestScore = score;
    }
    return best;
}

// The Greek code page the detector names, ISO-8859-7 when it names none.
std::string greekCodePage(const std::vector<DetectorGuess>& guesses) {
    const auto named = std::ranges::find(guesses, "el", &DetectorGuess::language);
    return named == guesses.end() ? "ISO-8859-7" : named->codePage;
}

}  // namespace

std::string likelyCodePage(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, guessSampleBytes);
    const std::vector<DetectorGuess> guesses = detectorGuesses(sample);
    if (!guesses.empty() && isMultiByteCodePage(guesses.front().codePage) &&
        guesses.front().confidence >= sureMultiByteConfidence)
        return guesses.front().codePage;
    const LikelyReading cyrillic = mostCyrillicReading(sample);
    if (isMostlyCyrillic(lossyCodePageUnits(sample, cyrillic.codePage.c_str()))) {
        // Greek letters read in a Cyrillic code page are Cyrillic words too, of unusual letters.
        const std::string greek = greekCodePage(guesses);
        const double greekLikelihood = letterLikelihood(lossyCodePageUnits(sample, greek.c_str()), greekShares);
        return greekLikelihood > cyrillic.likelihood ? greek : cyrillic.codePage;
    }
    return mostPlausibleSingleByte(sample, guesses);
}

}  // namespace tolvex::BookParsers
