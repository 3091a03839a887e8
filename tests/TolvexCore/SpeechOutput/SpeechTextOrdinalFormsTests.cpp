/*
 * Pins which spoken word a number with a hyphenated written ending turns into, in Russian and
 * Ukrainian. One table drives the single test: each row goes straight into
 * SpeechText::ordinalForm, and the result must equal the expected word or be absent. The rows
 * don't depend on each other, so their order only groups them for the reader.
 */
#include <gtest/gtest.h>

#include "SpeechOutput/SpeechTextOrdinalForms.hpp"

namespace tolvex {
namespace {

// The expected words are the whole number, not just its last part: 2024 with "й" must give "две
// тысячи двадцать четвёртый".
struct WrittenEndingCase {
    SpeechLang lang;
    int value;
    // Only the letters after the hyphen; the failure message puts the hyphen back.
    std::string ending;
    // std::nullopt expects no word at all, which is a different answer from an empty string.
    std::optional<std::string> words;
};

// Every row of both ending tables, on hard, soft (3, "трет") and stressed (2, 40) stems.
TEST(SpeechTextOrdinalForms, WrittenEndingsGiveTheAgreeingWord) {
    constexpr SpeechLang ru = SpeechLang::ru;
    constexpr SpeechLang uk = SpeechLang::uk;
    // One ending can pick a cardinal or an ordinal depending on the number, so a change to one row
    // can't be judged by its ending alone. Russian "х" gives "двух" for 2 but "первых" for 1, and
    // "ми" gives "двумя" for 2 but "пятыми" for 5. Russian "е" is singular for 5 ("пятое") but
    // plural for 90 ("девяностые") and 2000 ("двухтысячные"), while Ukrainian keeps 90 singular
    // ("дев'яносте").
    const WrittenEndingCase cases[] = {
        // Counted forms: cardinals in an oblique case.
        {ru, 2, "х", "двух"},
        {uk, 2, "х", "двох"},
        {ru, 9, "х", "девяти"},
        {ru, 3, "мя", "тремя"},
        {uk, 9, "мя", "дев'ятьма"},
        {ru, 2, "ми", "двумя"},
        {uk, 4, "ми", "чотирма"},
        {ru, 5, "ти", "пяти"},
        {ru, 8, "ти", "восьми"},
        {ru, 11, "ти", "одиннадцати"},
        {ru, 15, "ти", "пятнадцати"},
        {ru, 20, "ти", "двадцати"},
        {ru, 30, "ти", "тридцати"},
        {ru, 50, "ти", "пятидесяти"},
        {ru, 80, "ти", "восьмидесяти"},
        {ru, 40, "ти", std::nullopt},
        {ru, 21, "ти", std::nullopt},
        {uk, 5, "ти", std::nullopt},
        // Russian ordinals, row by row.
        {ru, 1, "х", "первых"},
        {ru, 10, "х", "десятых"},
        {ru, 1, "ых", "первых"},
        {ru, 23, "их", "двадцать третьих"},
        {ru, 40, "х", "сороковых"},
        {ru, 2, "е", "второе"},
        {ru, 5, "е", "пятое"},
        {ru, 3, "ее", "третье"},
        {ru, 90, "е", "девяностые"},
        {ru, 2000, "е", "двухтысячные"},
        {ru, 5, "ые", "пятые"},
        {ru, 3, "ые", "третьи"},
        {ru, 5, "м", "пятом"},
        {ru, 3, "ем", "третьем"},
        {ru, 2, "ом", "втором"},
        {ru, 5, "го", "пятого"},
        {ru, 3, "го", "третьего"},
        {ru, 3, "его", "третьего"},
        {ru, 21, "го", "двадцать первого"},
        {ru, 22, "го", "двадцать второго"},
        {ru, 5, "му", "пятому"},
        {ru, 3, "ему", "третьему"},
        {ru, 21, "й", "двадцать первый"},
        {ru, 3, "ий", "третий"},
        {ru, 2, "ой", "второй"},
        {ru, 2024, "й", "две тысячи двадцать четвёртый"},
        {ru, 5, "я", "пятая"},
        {ru, 3, "яя", "третья"},
        {ru, 2, "ая", "вторая"},
        {ru, 5, "ю", "пятую"},
        {ru, 3, "юю", "третью"},
        {ru, 40, "ую", "сороковую"},
        {ru, 5, "ми", "пятыми"},
        {ru, 3, "ими", "третьими"},
        {ru, 5, "ым", "пятым"},
        {ru, 3, "им", "третьим"},
        // Ukrainian ordinals, row by row.
        {uk, 1, "х", "перших"},
        {uk, 1, "их", "перших"},
        {uk, 23, "іх", "двадцять третіх"},
        {uk, 5, "ті", "п'яті"},
        {uk, 3, "і", "треті"},
        {uk, 7, "ні", "сьомі"},
        {uk, 5, "го", "п'ятого"},
        {uk, 3, "го", "третього"},
        {uk, 3, "ього", "третього"},
        {uk, 3, "му", "третьому"},
        {uk, 5, "ому", "п'ятому"},
        {uk, 5, "м", "п'ятому"},
        {uk, 2024, "му", "дві тисячі двадцять четвертому"},
        {uk, 3, "й", "третій"},
        {uk, 5, "ий", "п'ятий"},
        {uk, 1, "ша", "перша"},
        {uk, 2, "а", "друга"},
        {uk, 5, "та", "п'ята"},
        {uk, 3, "я", "третя"},
        {uk, 5, "те", "п'яте"},
        {uk, 90, "е", "дев'яносте"},
        {uk, 3, "є", "третє"},
        {uk, 5, "ми", "п'ятими"},
        {uk, 3, "ими", "третіми"},
        {uk, 5, "им", "п'ятим"},
        {uk, 3, "ім", "третім"},
        // Endings outside the tables and numbers out of range.
        {uk, 5, "ем", std::nullopt},
        {ru, 5, "ті", std::nullopt},
        {ru, 5, "", std::nullopt},
        {ru, 0, "го", std::nullopt},
        {ru, 10000, "го", std::nullopt},
        {uk, -3, "й", std::nullopt},
    };
    for (const WrittenEndingCase& c : cases) {
        // A mismatch doesn't stop the loop, so one run reports every failing row by language,
        // number and ending.
        EXPECT_EQ(SpeechText::ordinalForm(c.value, c.ending, c.lang), c.words)
            << rawValue(c.lang) << " " << c.value << "-" << c.ending;
    }
}

}  // namespace
}  // namespace tolvex
