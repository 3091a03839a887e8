#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "SpeechOutput/SpeechLang.hpp"
#include "SpeechOutput/SpeechTextNumbers.hpp"

// Russian and Ukrainian text rewritten for the voice model, which reads what it is given character by character:
// hyphenated ordinals, Roman-numeral centuries, clock times, dates and years, amounts, "№", "&", " + " and Latin
// words become words. Pure functions; none fails, and any thread may call them.
namespace tolvex::SpeechText {

// The word for a century and the written ending that asks the ordinal for the agreeing form ("веке" → "м").
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 12> centuryEnding{{
    {"век", "й"},
    {"века", "го"},
    {"веке", "м"},
    {"веку", "му"},
    {"веком", "ым"},
    {"столетие", "е"},
    {"столетия", "го"},
    {"столетии", "м"},
    {"століття", "го"},
    {"столітті", "му"},
    {"сторіччя", "го"},
    {"сторіччі", "му"},
}};

// A word after a year (lowercased) and the case of the year's ordinal.
inline constexpr std::array<std::pair<std::string_view, OrdinalCase>, 10> yearCase{{
    {"рік", OrdinalCase::nom},
    {"року", OrdinalCase::gen},
    {"році", OrdinalCase::loc},
    {"р.", OrdinalCase::gen},
    {"р", OrdinalCase::gen},
    {"год", OrdinalCase::nom},
    {"года", OrdinalCase::gen},
    {"году", OrdinalCase::loc},
    {"г.", OrdinalCase::gen},
    {"г", OrdinalCase::gen},
}};

// The language whose speech rules apply to a language code: "ru" or "uk" by its first two letters in any case
// ("ru-RU", "UK-ua", "ukr"); nothing for other codes and for none.
std::optional<SpeechLang> speechLangOf(std::optional<std::string_view> code);

// The value of a Roman numeral of I, V, X, L and C in any case, a digit before a larger one subtracted; 0 for the
// empty text, nothing when another character appears. No other validity check: "IIII" is 4, "IC" 99.
std::optional<long long> romanValue(std::string_view text);

// The text with numbers, signs and Latin words rewritten as words; what cannot be read stays as written.
std::string prepareSpeechText(std::string_view text, SpeechLang lang);

}  // namespace tolvex::SpeechText
