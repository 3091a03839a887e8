/*
 * Checks how Russian and Ukrainian text is rewritten into words that can be read aloud, from the
 * small helpers up to whole sentences. The helper tests cover language codes, Roman numerals and
 * table sizes; the others send text through SpeechText::prepareSpeechText and compare the complete
 * result. That function works in ordered passes over the same text, so an expected string shows
 * what the earlier passes left for the later ones. The final test repeats this from many threads
 * in a new process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "SpeechOutput/SpeechText.hpp"
#include "SpeechOutput/SpeechTextLatin.hpp"
#include "support/ThreadsAtOnce.hpp"

namespace tolvex {
namespace {

// The cases fit a match on the first two letters in either case: "UK-ua" and "ukr" both give
// Ukrainian, while "u-k" and the single "r" give nothing. A missing code is accepted too and has
// no rules.
TEST(SpeechTextLanguages, OnlyRussianAndUkrainianCodesHaveRules) {
    const std::pair<std::optional<std::string_view>, std::optional<SpeechLang>> cases[] = {
        {std::nullopt, std::nullopt}, {"", std::nullopt},        {"en", std::nullopt},      {"be", std::nullopt},
        {"r", std::nullopt},          {"ru", SpeechLang::ru},    {"ru-RU", SpeechLang::ru}, {"RU", SpeechLang::ru},
        {"uk", SpeechLang::uk},       {"UK-ua", SpeechLang::uk}, {"ukr", SpeechLang::uk},   {"u-k", std::nullopt},
    };
    // "none" only labels a missing code in the failure message; the call itself gets the empty
    // optional.
    for (const auto& [code, lang] : cases) EXPECT_EQ(SpeechText::speechLangOf(code), lang) << code.value_or("none");
}

// The reading is lenient about form: "xix" is 10 - 1 + 10 = 19, but "IIII" adds up to 4, "IC" is
// 100 - 1 = 99 and "VX" is 10 - 5 = 5. One character that can't be read, such as the space in "X
// I", voids the whole value instead of giving the part before it.
TEST(SpeechTextLanguages, RomanValuesSubtractASmallerDigitBeforeALargerOne) {
    const std::pair<std::string, std::optional<long long>> cases[] = {
        {"", 0},
        {"I", 1},
        {"XXI", 21},
        {"xix", 19},
        {"XL", 40},
        {"IIII", 4},
        {"IC", 99},
        {"VX", 5},
        {"CCCC", 400},
        {"MC", std::nullopt},
        {"X I", std::nullopt},
        {"Ⅻ", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(SpeechText::romanValue(text), value) << text;
}

TEST(SpeechTextLanguages, TablesHoldEveryEntry) {
    // Twelve equals the number of different century words in the cases of the next test, eight
    // Russian and four Ukrainian, so a new entry needs a case there as well as a new count here.
    EXPECT_EQ(SpeechText::centuryEnding.size(), 12u);
    EXPECT_EQ(SpeechText::yearCase.size(), 10u);
}

// The whole output is compared, so text around a match must come back exactly, spaces and
// punctuation included.
struct SpeechTextCase {
    SpeechLang lang;
    std::string text;
    std::string spoken;
};

// A row that a pass must leave alone still has its digits read as plain numbers later. That is why
// "24:00", which is no clock time here, gives "двадцать четыре:ноль" with the colon kept, and
// "12345-й" keeps its ending after the spelled-out number.
TEST(SpeechTextNormalisation, EachPassRewritesWhatItReads) {
    constexpr SpeechLang ru = SpeechLang::ru;
    constexpr SpeechLang uk = SpeechLang::uk;
    // Several rows differ in one detail that decides the result. "2024 г." becomes "года", but a
    // preceding "в", "во" or Ukrainian "у" turns it into "году" or "році"; "ввв" must not count as
    // that preposition. "2020 р" without the full stop is no year, and neither is "3000 год". "1
    // минута" and "1 час" take their gender from the next word. "1,5" is read as a fraction, but
    // the long "3,14159" digit by digit after "запятая".
    const SpeechTextCase cases[] = {
        // 1: hyphenated ordinals, with any of the three dashes.
        {ru, "21-го мая", "двадцать первого мая"},
        {ru, "2-х комнат", "двух комнат"},
        {ru, "90-е годы", "девяностые годы"},
        {uk, "3-я спроба", "третя спроба"},
        {ru, "5\u2013го и 6\u2011го", "пятого и шестого"},
        {ru, "5-ти", "пяти"},
        {uk, "5-ти", "п'ять-ти"},
        {ru, "5-гоф", "пять-гоф"},
        {ru, "12345-й", "двенадцать тысяч триста сорок пять-й"},
        // 2: Roman-numeral centuries, with every century word.
        {ru, "XXI век", "двадцать первый век"},
        {ru, "XIX века", "девятнадцатого века"},
        {ru, "в XXI веке", "в двадцать первом веке"},
        {ru, "XXI веку", "двадцать первому веку"},
        {ru, "XXI веком", "двадцать первым веком"},
        {ru, "XXI столетие", "двадцать первое столетие"},
        {ru, "XXI столетия", "двадцать первого столетия"},
        {ru, "XXI столетии", "двадцать первом столетии"},
        {uk, "XXI століття", "двадцять першого століття"},
        {uk, "XXI столітті", "двадцять першому столітті"},
        {uk, "XXI сторіччя", "двадцять першого сторіччя"},
        {uk, "XXI сторіччі", "двадцять першому сторіччі"},
        {ru, "XXX  век", "тридцатый  век"},
        {ru, "IIII век", "четвёртый век"},
        // 3: clock times.
        {ru, "7:00", "семь"},
        {ru, "7:05", "семь ноль пять"},
        {ru, "12:30", "двенадцать тридцать"},
        {uk, "23:59", "двадцять три п'ятдесят дев'ять"},
        {ru, "24:00", "двадцать четыре:ноль"},
        {ru, "7:5", "семь:пять"},
        // 4: days before a month, years before a year word (each of them).
        {ru, "1 января", "первого января"},
        {uk, "5 травня", "п'ятого травня"},
        {ru, "31 Мая", "тридцать первого Мая"},
        {ru, "32 мая", "тридцать два мая"},
        {uk, "2020 рік", "дві тисячі двадцятий рік"},
        {uk, "2020 року", "дві тисячі двадцятого року"},
        {uk, "2020 році", "дві тисячі двадцятому році"},
        {uk, "2020 р.", "дві тисячі двадцятого року"},
        {uk, "у 2020 р.", "у дві тисячі двадцятому році"},
        {uk, "2020 р", "дві тисячі двадцять р"},
        {ru, "2024 год", "две тысячи двадцать четвёртый год"},
        {ru, "2024 года", "две тысячи двадцать четвёртого года"},
        {ru, "в 2024 году", "в две тысячи двадцать четвёртом году"},
        {ru, "2024 г.", "две тысячи двадцать четвёртого года"},
        {ru, "Во 2024 г.", "Во две тысячи двадцать четвёртом году"},
        {ru, "ввв 2024 г.", "ввв две тысячи двадцать четвёртого года"},
        {ru, "2020 г", "две тысячи двадцать г"},
        {ru, "5 р.", "пятого года"},
        {uk, "5 р.", "п'ятого року"},
        {ru, "3000 год", "три тысячи год"},
        {ru, "5 минут", "пять минут"},
        {ru, "1 минута", "одна минута"},
        {ru, "1 час", "один час"},
        // 5: amounts with currencies, percent and scale words.
        {ru, "$5", "пять долларов"},
        {ru, "5$", "пять долларов"},
        {ru, "5 грн", "пять гривен"},
        {ru, "5 грн.", "пять гривен"},
        {ru, "5₴", "пять гривен"},
        {uk, "5 грн", "п'ять гривень"},
        {ru, "2 €", "два евро"},
        {uk, "100%", "сто відсотків"},
        {ru, "1,5 млн $", "одна целая пять десятых миллиона долларов"},
        {ru, "5 тыс. руб.", "пять тысяч рублей"},
        {ru, "10\u00A0000 ₽", "десять тысяч рублей"},
        {ru, "1 тысяча", "одна тысяча"},
        {uk, "2 млрд", "два мільярди"},
        {ru, "5 рублей", "пять рублей"},
        {ru, "1,5 года", "одна целая пять десятых года"},
        {ru, "3,14159", "три запятая один четыре один пять девять"},
        {ru, "-5", "-пять"},
        // 6 to 8: the number sign, "&" and " + ".
        {ru, "№5", "номер пять"},
        {uk, "№ 12", "номер дванадцять"},
        {ru, "Маша & Петя", "Маша и Петя"},
        {uk, "Марія & Петро", "Марія і Петро"},
        {ru, "Х&Ш", "Х&Ш"},
        {ru, "2 + 2", "два плюс два"},
        {ru, "2+2", "два+два"},
        // The passes run in order: a later one no longer sees what an earlier one rewrote.
        {ru, "5-го мая", "пятого мая"},
        {ru, "2024-й год", "две тысячи двадцать четвёртый год"},
        // Whole sentences.
        {ru, "В 2024 г. цены выросли на 5%.", "В две тысячи двадцать четвёртом году цены выросли на пять процентов."},
        {uk, "Зустріч о 7:05, 1 травня.", "Зустріч о сім нуль п'ять, першого травня."},
        // Characters outside the Basic Multilingual Plane and combining marks before a match change only the match.
        {ru, "😀 21-го мая", "😀 двадцать первого мая"},
        {ru, "Ёлка сто\u0301ит 5 рублей, 𝄞 в 2024 г.",
         "Ёлка сто\u0301ит пять рублей, 𝄞 в две тысячи двадцать четвёртом году"},
    };
    for (const SpeechTextCase& c : cases) {
        // The message carries the input text, which identifies the row, since the table has no
        // case names.
        EXPECT_EQ(SpeechText::prepareSpeechText(c.text, c.lang), c.spoken) << rawValue(c.lang) << ": " << c.text;
    }
}

// The last pass reads a known word whole and any other word piece by piece between its hyphens.
TEST(SpeechTextNormalisation, LatinWordsAreReadLast) {
    constexpr SpeechLang ru = SpeechLang::ru;
    constexpr SpeechLang uk = SpeechLang::uk;
    // Expected strings built with this helper check where a word is cut and how its pieces are
    // joined, not how each piece is pronounced. Only the literal ones, such as "вай-фай" and
    // "гугл", fix the pronunciation.
    auto latin = [](std::string_view word, SpeechLang lang) { return SpeechText::speakLatinWord(word, lang); };
    // "XXI веков" falls through to this pass because "веков" is not among the century words, so
    // the numeral is read as a Latin word. "XL" would be 40 as a numeral, yet before "век" it is
    // expected as a known word. The apostrophe in "don't" doesn't split it, whereas the "&" in
    // "R&D" does.
    const SpeechTextCase cases[] = {
        {ru, "Wi-Fi", "вай-фай"},
        {uk, "WI-FI роутер", "вай-фай роутер"},
        {ru, "XL век", "экс-эл век"},
        {ru, "XXI веков", latin("XXI", ru) + " веков"},
        {ru, "follow-up", latin("follow", ru) + "-" + latin("up", ru)},
        {uk, "state-of-the-art",
         latin("state", uk) + "-" + latin("of", uk) + "-" + latin("the", uk) + "-" + latin("art", uk)},
        {uk, "don't", latin("don't", uk)},
        {ru, "R&D", latin("R", ru) + "&" + latin("D", ru)},
        {ru, "A + B", latin("A", ru) + " плюс " + latin("B", ru)},
        {ru, "🚀 Google и 5 GB", "🚀 гугл и пять " + latin("GB", ru)},
    };
    for (const SpeechTextCase& c : cases) {
        EXPECT_EQ(SpeechText::prepareSpeechText(c.text, c.lang), c.spoken) << rawValue(c.lang) << ": " << c.text;
    }
}

TEST(SpeechTextNormalisation, LongTextWithNothingToRewriteComesBackUnchanged) {
    // No digit, Latin letter or sign that a pass rewrites may be added here, or the text would no
    // longer come back as it was. The emoji, dash and quotes make the characters differ in byte
    // length. As a UTF-8 character takes at most 4 bytes, 40,000 bytes are at least 10,000
    // characters.
    const std::string piece = "Ёжик, ёлка и ель 😀 — «тишина»; ";
    std::string text;
    while (text.size() < 40000) text += piece;  // more than 10,000 characters
    EXPECT_EQ(SpeechText::prepareSpeechText(text, SpeechLang::ru), text);
    EXPECT_EQ(SpeechText::prepareSpeechText(text, SpeechLang::uk), text);
}

// Runs in a fresh process of its own, so that these really are the first calls that build the tables and patterns.
TEST(SpeechTextNormalisation, FirstCallsFromManyThreadsAtOnceAgree) {
    // This style starts the test program again for the child. A plain fork would inherit whatever
    // earlier tests had already built, and the calls would no longer be the first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sentence gives every pass something to do: "21-го", "XXI веке", "7:05", "В 2024 г.",
    // "5%", "№3", "&", " + " and finally "Wi-Fi". Dropping one would leave that pass without a
    // first call under contention.
    const std::string text = "В 2024 г. цены на Wi-Fi выросли на 5%, XXI веке, 21-го мая в 7:05 №3 & 2 + 2.";
    const std::string spoken =
        "В две тысячи двадцать четвёртом году цены на вай-фай выросли на пять процентов, двадцать первом веке, "
        "двадцать первого мая в семь ноль пять номер три и два плюс два.";
    // Only the exit status crosses back from the child process, so the comparison has to be made
    // inside it and turned into 0 for agreement or 1 for a difference.
    EXPECT_EXIT(
        std::exit(test::threadsAtOnceAnswer([&] { return SpeechText::prepareSpeechText(text, SpeechLang::ru); }, spoken)
                      ? 0
                      : 1),
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvex
