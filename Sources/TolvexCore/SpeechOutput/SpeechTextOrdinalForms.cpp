#include "SpeechOutput/SpeechTextOrdinalForms.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "SpeechOutput/SpeechTextNumbers.hpp"
#include "Text/CodePoints.hpp"

namespace tolvex::SpeechText {

namespace {

// Index 0 is empty: these forms exist for 2-9 only.
constexpr std::array<std::array<std::string_view, 10>, 2> countGenitive{{
    {"", "одного", "двух", "трёх", "четырёх", "пяти", "шести", "семи", "восьми", "девяти"},
    {"", "одного", "двох", "трьох", "чотирьох", "п'яти", "шести", "семи", "восьми", "дев'яти"},
}};

constexpr std::array<std::array<std::string_view, 10>, 2> countInstrumental{{
    {"", "одним", "двумя", "тремя", "четырьмя", "пятью", "шестью", "семью", "восемью", "девятью"},
    {"", "одним", "двома", "трьома", "чотирма", "п'ятьма", "шістьма", "сьома", "вісьма", "дев'ятьма"},
}};

std::size_t speechLangIndex(SpeechLang lang) { return lang == SpeechLang::ru ? 0 : 1; }

// The ending of an ordinal's last word for a group of written endings, after a hard and after a soft stem; an
// empty ending keeps the nominative ending.
struct EndingRow {
    std::vector<std::string_view> keys;
    std::string_view hard;
    std::string_view soft;
};

const std::vector<EndingRow>& ukrainianEndings() {
    static const std::vector<EndingRow> rows{
        {{"х", "их", "іх"}, "их", "іх"},
        {{"ті", "і", "ні"}, "і", "і"},
        {{"го", "ого", "ього"}, "ого", "ього"},
        {{"му", "ому", "ьому", "м"}, "ому", "ьому"},
        {{"й", "ий", "ій"}, "", ""},
        {{"а", "ша", "та", "я"}, "а", "я"},
        {{"е", "те", "є"}, "е", "є"},
        {{"ми", "ими"}, "ими", "іми"},
        {{"им", "ім"}, "им", "ім"},
    };
    return rows;
}

// Stressed stems take the hard endings. The endings of "-е" depend on the number as well, so they are chosen apart.
const std::vector<EndingRow>& russianEndings() {
    static const std::vector<EndingRow> rows{
        {{"х", "ых", "их"}, "ых", "ьих"},      {{"м", "ом", "ем"}, "ом", "ьем"},
        {{"го", "ого", "его"}, "ого", "ьего"}, {{"му", "ому", "ему"}, "ому", "ьему"},
        {{"й", "ый", "ий", "ой"}, "", ""},     {{"я", "ая", "яя"}, "ая", "ья"},
        {{"ю", "ую", "юю"}, "ую", "ью"},       {{"ми", "ыми", "ими"}, "ыми", "ьими"},
        {{"ым", "им"}, "ым", "ьим"},
    };
    return rows;
}

const EndingRow* endingRow(const std::vector<EndingRow>& rows, std::string_view key) {
    for (const EndingRow& row : rows) {
        if (std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end()) return &row;
    }
    return nullptr;
}

// The written ending without the vowel that only repeats the stem's declension: "ого" → "го", "ый" → "й".
std::string_view endingKey(std::string_view ending) {
    if (ending == "ым" || ending == "им" || ending == "ім") return ending;
    std::size_t letters = 0;
    text::forEachCodePoint(ending, [&](const text::CodePoint&) { ++letters; });
    if (letters < 2) return ending;
    for (const std::string_view vowel : {"ы", "и", "о"}) {
        if (ending.starts_with(vowel)) return ending.substr(vowel.size());
    }
    return ending;
}

// The new ending of the last word, or nothing when the ending is not known. An empty result keeps the nominative.
std::optional<std::string_view> rebuiltEnding(int n, std::string_view ending, SpeechLang lang, bool soft) {
    const std::string_view key = endingKey(ending);
    if (lang == SpeechLang::ru && (key == "е" || key == "ые" || key == "ее" || key == "ое")) {
        const bool plural = (n >= 10 && n % 10 == 0) || ending == "ые";
        if (plural) return soft ? "ьи" : "ые";
        return soft ? "ье" : "ое";
    }
    const EndingRow* row = endingRow(lang == SpeechLang::ru ? russianEndings() : ukrainianEndings(), key);
    if (!row) return std::nullopt;
    return soft ? row->soft : row->hard;
}

// The Russian genitive that "-ти" asks for: пяти to девяти as counted, their tens with "десяти" (пятидесяти,
// восьмидесяти), and 10-20 and 30 with "и" for their final soft sign (десяти, тридцати). Forty (сорока) has none.
// Putting "и" for every soft sign, as for the rest, would give "восеми" and "восемидесяти".
std::optional<std::string> russianTiForm(int n) {
    const auto& genitive = countGenitive[speechLangIndex(SpeechLang::ru)];
    if (n >= 5 && n <= 9) return std::string(genitive[static_cast<std::size_t>(n)]);
    if (n >= 50 && n <= 80 && n % 10 == 0) return std::string(genitive[static_cast<std::size_t>(n / 10)]) + "десяти";
    if ((n >= 10 && n <= 20) || n == 30) {
        constexpr std::string_view softSign = "ь";
        const std::string spoken = numberToWords(n, SpeechLang::ru, Gender::m);
        return spoken.substr(0, spoken.size() - softSign.size()) + "и";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> countedForm(int n, std::string_view ending, SpeechLang lang) {
    const std::size_t language = speechLangIndex(lang);
    if (ending == "х" && n >= 2 && n <= 9) return std::string(countGenitive[language][static_cast<std::size_t>(n)]);
    const bool instrumental = (ending == "мя" && n >= 2 && n <= 9) || (ending == "ми" && n >= 2 && n <= 4);
    if (instrumental) return std::string(countInstrumental[language][static_cast<std::size_t>(n)]);
    if (lang == SpeechLang::ru && ending == "ти") return russianTiForm(n);
    return std::nullopt;
}

std::optional<std::string> ordinalForm(int n, std::string_view ending, SpeechLang lang) {
    if (n < 1 || n > 9999) return std::nullopt;
    if (auto counted = countedForm(n, ending, lang)) return counted;

    const std::string base = ordinalToWords(n, lang, OrdinalCase::nom);
    const std::size_t lastSpace = base.rfind(' ');
    const std::size_t lastStart = lastSpace == std::string::npos ? 0 : lastSpace + 1;
    // The last word splits into its stem and its two-letter nominative ending.
    std::size_t letters = 0;
    text::forEachCodePoint(std::string_view(base).substr(lastStart), [&](const text::CodePoint&) { ++letters; });
    if (letters < 3) return std::nullopt;
    const std::size_t nominativeAt =
        text::codePointBefore(base, text::codePointBefore(base, base.size()).offset).offset;
    const std::string_view nominative = std::string_view(base).substr(nominativeAt);
    const bool soft = nominative == (lang == SpeechLang::uk ? "ій" : "ий");

    const auto newEnding = rebuiltEnding(n, ending, lang, soft);
    if (!newEnding) return std::nullopt;
    return base.substr(0, nominativeAt) + std::string(newEnding->empty() ? nominative : *newEnding);
}

}  // namespace tolvex::SpeechText
