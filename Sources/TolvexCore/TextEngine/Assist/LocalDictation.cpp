#include "TextEngine/Assist/LocalDictation.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "Settings/SharedData.hpp"
#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::LocalDictation {

namespace {

constexpr std::string_view posix = "en_US_POSIX";
constexpr std::size_t mostRepeats = 3;

// Words that a speaker doubles for emphasis ("очень, очень"), in Russian, Ukrainian, English, Polish, German,
// French, Spanish, Italian, Portuguese, Dutch, Czech, Turkish, Indonesian, Vietnamese, Hindi, Arabic and Korean.
const std::set<std::string, std::less<>>& emphasis() {
    static const std::set<std::string, std::less<>> words{
        "очень",     "совсем",    "слишком",  "долго",     "никогда",   "всегда",        "нет",      "гораздо",
        "намного",   "ужасно",    "страшно",  "безумно",   "крайне",    "действительно", "дуже",     "зовсім",
        "надто",     "довго",     "ніколи",   "завжди",    "ні",        "значно",        "набагато", "страшенно",
        "вкрай",     "справді",   "very",     "really",    "much",      "far",           "never",    "always",
        "extremely", "truly",     "many",     "long",      "bardzo",    "zbyt",          "długo",    "nigdy",
        "zawsze",    "nie",       "naprawdę", "strasznie", "mega",      "ogromnie",      "sehr",     "niemals",
        "immer",     "nein",      "wirklich", "lange",     "ganz",      "viel",          "très",     "trop",
        "jamais",    "toujours",  "non",      "vraiment",  "longtemps", "beaucoup",      "muy",      "nunca",
        "siempre",   "demasiado", "mucho",    "realmente", "molto",     "troppo",        "mai",      "sempre",
        "davvero",   "tanto",     "muito",    "não",       "demais",    "heel",          "zeer",     "erg",
        "nooit",     "altijd",    "echt",     "nee",       "velmi",     "moc",           "nikdy",    "vždy",
        "opravdu",   "dlouho",    "çok",      "asla",      "gerçekten", "sangat",        "sekali",   "rất",
        "बहुत",       "नहीं",       "جدا",      "جداً",       "아주",      "정말",          "너무",
    };
    return words;
}

std::string lower(std::string_view text) { return text::lowercased(text, posix); }

// The shared data's list under `key`; a missing key or anything but a list of texts is an empty list.
std::vector<std::string> textList(const SharedData& shared, const char* key) {
    const nlohmann::json presets = shared.presets();
    const auto found = presets.find(key);
    if (found == presets.end() || !found->is_array()) return {};
    std::vector<std::string> list;
    for (const auto& item : *found) {
        if (!item.is_string()) return {};
        list.push_back(item.get<std::string>());
    }
    return list;
}

std::vector<std::string> asSaid(const SharedData& shared) { return textList(shared, "DICTATION_NUMBERS_AS_SAID"); }

// Whether an amount word stands at the start of a word of the part. Only the character before a hit is looked at,
// so a word also matches the start of a longer one; CJK has no spaces, so a CJK character before it counts too.
bool namesAnAmount(std::string_view part, const SharedData& shared) {
    const std::string haystack = " " + lower(part) + " ";
    for (const std::string& word : textList(shared, "DICTATION_AMOUNT_WORDS")) {
        if (word.empty()) continue;  // it would be found everywhere
        for (auto at = haystack.find(word); at != std::string::npos; at = haystack.find(word, at + word.size())) {
            if (at == 0) return true;
            const char32_t before = text::codePointBefore(haystack, at).value;
            if (!text::isLetter(before) || CJK::isCJK(before)) return true;
        }
    }
    return false;
}

// The first three different repeats of a word joined by a comma or a joining word ("очень, очень", "very and very").
std::vector<std::string> repeatedWords(std::string_view part) {
    static const text::Regex repeat =
        JSCompat::regex(R"((?<![\p{L}\p{M}\p{N}])([\p{L}\p{M}\p{N}]+))"
                        R"((?:, | и | і | й | i | and | und | et | y | e | en | a | ve )\1(?![\p{L}\p{M}\p{N}]))",
                        true);
    std::vector<std::string> repeats;
    std::vector<std::string> seen;
    for (const auto& match : repeat.allMatches(part)) {
        std::string key = lower(match.text());
        if (std::ranges::find(seen, key) != seen.end()) continue;
        seen.push_back(std::move(key));
        repeats.push_back(match.text());
        if (repeats.size() == mostRepeats) break;
    }
    return repeats;
}

struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Where the lower-case word stands alone in the text, whatever its case there.
std::vector<Range> occurrences(std::string_view word, std::string_view text) {
    const text::Regex pattern(R"((?<![\p{L}\p{M}\p{N}])\Q)" + std::string(word) + R"(\E(?![\p{L}\p{M}\p{N}]))",
                              text::RegexOption::caseInsensitive);
    std::vector<Range> found;
    for (const auto& match : pattern.allMatches(text)) found.push_back({match.begin(), match.end()});
    return found;
}

}  // namespace

std::string hints(std::string_view part, const std::optional<std::string>& language, const SharedData& shared) {
    std::string lines;
    const auto spokenAsSaid = asSaid(shared);
    if (language && std::ranges::find(spokenAsSaid, *language) != spokenAsSaid.end())
        lines += "\nLeave every number written in words exactly as it is, in words.";
    else if (namesAnAmount(part, shared))
        lines += "\nWrite every amount of money, percentage and date of this text in digits.";

    const auto repeats = repeatedWords(part);
    if (!repeats.empty()) {
        std::string quoted;
        for (const auto& repeat : repeats) quoted += (quoted.empty() ? "\"" : ", \"") + repeat + "\"";
        lines += "\nIf " + quoted + " is repeated for emphasis, keep it as it is; a stumble is written once.";
    }
    return lines;
}

std::string keepEmphasis(std::string_view part, std::string_view cleaned) {
    static const text::Regex doubling =
        JSCompat::regex(R"((?<![\p{L}\p{M}\p{N}])([\p{L}\p{M}]+), \1(?![\p{L}\p{M}\p{N}]))", true);
    const auto pairs = doubling.allMatches(part);
    std::string restored(cleaned);
    std::set<std::string, std::less<>> handled;
    for (const auto& pair : pairs) {
        const std::string word = lower(pair.text(1));
        if (!emphasis().contains(word) || !handled.insert(word).second) continue;

        const auto inPart = occurrences(word, part);
        const auto inCleaned = occurrences(word, restored);
        // The index in `inPart` of the first copy of each doubling of this word.
        std::vector<std::size_t> doubled;
        for (const auto& other : pairs) {
            if (lower(other.text(1)) != word) continue;
            const auto first = std::ranges::find(inPart, other.begin(), &Range::begin);
            if (first != inPart.end()) doubled.push_back(static_cast<std::size_t>(first - inPart.begin()));
        }
        if (doubled.empty() || inCleaned.size() + doubled.size() != inPart.size()) continue;
        // Backwards, so that the ranges still to come stay valid.
        for (std::size_t n = doubled.size(); n-- > 0;) {
            const Range kept = inCleaned[doubled[n] - n];
            const std::string copy = restored.substr(kept.begin, kept.end - kept.begin);
            restored.replace(kept.begin, kept.end - kept.begin, copy + ", " + lower(copy));
        }
    }
    return restored;
}

}  // namespace tolvex::LocalDictation
