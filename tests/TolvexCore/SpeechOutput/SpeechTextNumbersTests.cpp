/*
 * Checks how numbers become Russian and Ukrainian words, from plain cardinals up to amounts with a
 * scale word and a currency. The lower layers are tested first: cardinals, plural choice, decimals
 * and ordinals, then the conversions between text and double and the recognition of unit and scale
 * words. The last test takes a number as text together with a scale index and a unit key, in the
 * forms that scaleIndex and unitKey return, and expects all parts of the phrase to agree. A
 * changed plural or gender rule can therefore show up in several tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SpeechOutput/SpeechTextNumbers.hpp"

namespace tolvex {
namespace {

using SpeechText::Gender;
using SpeechText::OrdinalCase;

constexpr double numbersInfinity = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so it serves here as an input; a NaN result has to be
// checked with isnan.
constexpr double numbersNaN = std::numeric_limits<double>::quiet_NaN();

struct SpeechCardinalCase {
    // The sign and the fraction are not spoken: -5 reads as five, 2.9 as two and 0.7 as zero.
    double value;
    SpeechLang lang;
    // Gender reaches just the closing one or two of the number. One has three forms, while two
    // differs in the feminine alone, so 22 in the neuter ends like the masculine.
    Gender gender;
    std::string words;
};

// The scale words bring their own gender, whatever the caller asks for: 21000 in the masculine
// still has a feminine "одна" before "тысяча", and a million in the feminine keeps "один". A
// single thousand drops its "one", as in 1000 and 1001, but 101000 keeps it after the hundred.
TEST(SpeechTextCardinals, AgreeInGenderAndPluralForm) {
    using enum SpeechLang;
    // Scale words end below 1e15; from there on the number is read digit by digit. This builds the
    // reading of 1e15, one word for the 1 and one for each of its fifteen zeros.
    const std::string fifteenDigits = "один" + [] {
        std::string zeros;
        for (int i = 0; i < 15; ++i) zeros += " ноль";
        return zeros;
    }();
    const SpeechCardinalCase cases[] = {
        {0, ru, Gender::m, "ноль"},
        {0, uk, Gender::f, "нуль"},
        {0.7, ru, Gender::n, "ноль"},
        {1, ru, Gender::m, "один"},
        {1, ru, Gender::f, "одна"},
        {1, ru, Gender::n, "одно"},
        {1, uk, Gender::n, "одне"},
        {2, ru, Gender::f, "две"},
        {2, uk, Gender::f, "дві"},
        {5, uk, Gender::m, "п'ять"},
        {11, ru, Gender::m, "одиннадцать"},
        {14, uk, Gender::m, "чотирнадцять"},
        {21, ru, Gender::f, "двадцать одна"},
        {22, ru, Gender::n, "двадцать два"},
        {40, ru, Gender::m, "сорок"},
        {111, ru, Gender::m, "сто одиннадцать"},
        {1000, ru, Gender::m, "тысяча"},
        {1000, uk, Gender::m, "тисяча"},
        {1001, ru, Gender::n, "тысяча одно"},
        {1011, ru, Gender::m, "тысяча одиннадцать"},
        {2000, ru, Gender::m, "две тысячи"},
        {5000, uk, Gender::m, "п'ять тисяч"},
        {11000, ru, Gender::m, "одиннадцать тысяч"},
        {21000, ru, Gender::m, "двадцать одна тысяча"},
        {22000, uk, Gender::m, "двадцять дві тисячі"},
        {101000, ru, Gender::m, "сто одна тысяча"},
        {111000, ru, Gender::m, "сто одиннадцать тысяч"},
        {1011000, ru, Gender::m, "один миллион одиннадцать тысяч"},
        {1000000, ru, Gender::m, "один миллион"},
        {1000000, uk, Gender::f, "один мільйон"},
        {2000000, uk, Gender::m, "два мільйони"},
        {12000000, ru, Gender::m, "двенадцать миллионов"},
        {5e9, ru, Gender::m, "пять миллиардов"},
        {3e12, uk, Gender::m, "три трильйони"},
        {-5, ru, Gender::m, "пять"},
        {2.9, ru, Gender::m, "два"},
        {999999999999999, ru, Gender::m,
         "девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов девятьсот девяносто девять "
         "миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять"},
        {1e15, ru, Gender::m, fifteenDigits},
        {1234567890123456789.0, uk, Gender::m,
         "один два три чотири п'ять шість сім вісім дев'ять нуль один два три чотири п'ять шість вісім нуль нуль"},
        // From 1e21 the number is written with an exponent, whose "e" and "+" give empty words.
        {1e21, ru, Gender::m, "один   два один"},
        {numbersNaN, ru, Gender::m, "NaN"},
        {numbersInfinity, uk, Gender::m, "Infinity"},
        {-numbersInfinity, ru, Gender::f, "-Infinity"},
    };
    for (const SpeechCardinalCase& c : cases) {
        EXPECT_EQ(SpeechText::numberToWords(c.value, c.lang, c.gender), c.words) << c.value;
    }
}

// Index 0 goes with one, 1 with two to four and 2 with the rest. The last two digits are needed
// because 11 to 14 break the pattern: 101 ends in 01 and gives 0, while 111 and 1011 end in 11 and
// give 2. Fractions and NaN also give 2.
TEST(SpeechTextCardinals, PluralIndexByTheLastTwoDigits) {
    using enum SpeechLang;
    const std::pair<double, int> cases[] = {{1, 0},   {21, 0},   {101, 0}, {2, 1},   {4, 1},         {22, 1},
                                            {24, 1},  {0, 2},    {5, 2},   {11, 2},  {12, 2},        {14, 2},
                                            {111, 2}, {1011, 2}, {20, 2},  {1.5, 2}, {numbersNaN, 2}};
    for (const auto& [value, index] : cases) EXPECT_EQ(SpeechText::pluralIndex(value), index) << value;
}

struct SpeechDecimalCase {
    // Both parts stay text because the number of fraction digits carries meaning: "05" is five
    // hundredths, which the value 5 alone could not tell from five tenths.
    std::string whole, fraction;
    SpeechLang lang;
    std::string words;
};

// One, two or three fraction digits pick tenths, hundredths or thousandths. The whole part is
// feminine to agree with "целая", and stays so when the fraction is empty, hence "две" for 2. With
// "14159" the five digits are named singly after the word for the comma.
TEST(SpeechTextDecimals, FractionsUpToThreeDigitsAsPartsLongerOnesDigitByDigit) {
    using enum SpeechLang;
    const SpeechDecimalCase cases[] = {
        {"0", "05", ru, "ноль целых пять сотых"},
        {"1", "5", ru, "одна целая пять десятых"},
        {"21", "1", ru, "двадцать одна целая одна десятая"},
        {"2", "25", uk, "дві цілі двадцять п'ять сотих"},
        {"5", "001", ru, "пять целых одна тысячная"},
        {"3", "14159", ru, "три запятая один четыре один пять девять"},
        {"3", "14159", uk, "три кома один чотири один п'ять дев'ять"},
        {"2", "", ru, "две"},
        {"1", "", uk, "одна"},
    };
    for (const SpeechDecimalCase& c : cases) {
        EXPECT_EQ(SpeechText::decimalToWords(c.whole, c.fraction, c.lang), c.words) << c.whole << "," << c.fraction;
    }
}

struct SpeechOrdinalWordsCase {
    int value;
    SpeechLang lang;
    OrdinalCase ordinalCase;
    std::string words;
};

// Just the last word becomes an ordinal, the ones before it stay cardinal: 342 declines the two
// alone. Round thousands fuse into one word, as 2000 does, whereas 2100 keeps "две тысячи" and
// declines the hundred. 0 and 10000 come back as cardinals, and the requested case has no effect
// on 0.
TEST(SpeechTextOrdinalWords, LastWordDeclinedByStemTypeAndCase) {
    using enum SpeechLang;
    const SpeechOrdinalWordsCase cases[] = {
        {1, uk, OrdinalCase::nom, "перший"},
        {3, ru, OrdinalCase::nom, "третий"},
        {3, ru, OrdinalCase::gen, "третьего"},
        {2, ru, OrdinalCase::loc, "втором"},
        {7, ru, OrdinalCase::nom, "седьмой"},
        {3, uk, OrdinalCase::loc, "третьому"},
        {13, ru, OrdinalCase::nom, "тринадцатый"},
        {115, uk, OrdinalCase::gen, "сто п'ятнадцятого"},
        {40, ru, OrdinalCase::nom, "сороковой"},
        {90, ru, OrdinalCase::gen, "девяностого"},
        {342, ru, OrdinalCase::nom, "триста сорок второй"},
        {200, ru, OrdinalCase::nom, "двухсотый"},
        {2100, ru, OrdinalCase::gen, "две тысячи сотого"},
        {2024, ru, OrdinalCase::loc, "две тысячи двадцать четвёртом"},
        {1000, ru, OrdinalCase::nom, "тысячный"},
        {2000, uk, OrdinalCase::gen, "двохтисячного"},
        {9000, ru, OrdinalCase::loc, "девятитысячном"},
        {0, ru, OrdinalCase::gen, "ноль"},
        {10000, uk, OrdinalCase::nom, "десять тисяч"},
    };
    for (const SpeechOrdinalWordsCase& c : cases) {
        EXPECT_EQ(SpeechText::ordinalToWords(c.value, c.lang, c.ordinalCase), c.words) << c.value;
    }
}

// Surrounding white space is dropped, including the no-break space, the em space and the byte
// order mark, and an empty rest counts as 0. Values too large for a double become infinity and
// values too small become 0, so neither is reported as an error.
TEST(SpeechTextJsNumbers, JsNumberReadsDecimalTextsOnly) {
    using enum SpeechLang;
    const std::pair<std::string, double> cases[] = {
        {"", 0},
        {" \u00A0", 0},
        {" 42 ", 42},
        {"\u20035\uFEFF", 5},
        {"-7", -7},
        {"+3", 3},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"Infinity", numbersInfinity},
        {"-Infinity", -numbersInfinity},
        {"1e400", numbersInfinity},
        {"1" + std::string(400, '0'), numbersInfinity},
        {"1e-400", 0},
        {"0.000" + std::string(400, '0') + "1", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(SpeechText::jsNumber(text), value) << text;
    // These must give NaN as a whole, with no partial reading of a valid start such as the 5 in "5
    // 5". "inf" and "nan" matter because the C library's own number parsing accepts them.
    for (const std::string text : {"0,5", "abc", "1_000", "1e", "e5", ".", "٣", "inf", "nan", "- 5", "5 5"})
        EXPECT_TRUE(std::isnan(SpeechText::jsNumber(text))) << text;
}

// Negative zero loses its sign. Large values stay in plain digits below 1e21 and then switch to an
// exponent with an explicit plus, the form behind the empty words in the cardinal test.
TEST(SpeechTextJsNumbers, JsNumberStringWritesAsECMAScript) {
    using enum SpeechLang;
    const std::pair<double, std::string> cases[] = {
        {numbersNaN, "NaN"},
        {numbersInfinity, "Infinity"},
        {-numbersInfinity, "-Infinity"},
        {0.0, "0"},
        {-0.0, "0"},
        {-2, "-2"},
        {25, "25"},
        {12.5, "12.5"},
        {0.5, "5e-1"},
        {1e-7, "1e-7"},
        {1e15, "1000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {-1.2345e300, "-1.2345e+300"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(SpeechText::jsNumberString(value), text) << value;
}

// unitKey folds Cyrillic case and allows one closing dot, so "Грн." matches and "грн.." does not.
// scaleIndex counts up from 0 for thousands to 3 for trillions, with -1 for no scale word; the
// entire text has to match, so "x тыс" gives -1.
TEST(SpeechTextAmounts, UnitKeysAndScaleIndexes) {
    using enum SpeechLang;
    const std::pair<std::string, std::optional<std::string>> units[] = {
        {"Грн.", "₴"},
        {"грн", "₴"},
        {"грн..", std::nullopt},
        {"руб", "₽"},
        {"Р.", "₽"},
        {"р", "₽"},
        {"дол.", "$"},
        {"%", "%"},
        {"€", "€"},
        {"¥", "¥"},
        {"", std::nullopt},
        {"kg", std::nullopt},
        {"usd", std::nullopt},
        {"$$", std::nullopt},
    };
    for (const auto& [written, key] : units) EXPECT_EQ(SpeechText::unitKey(written), key) << written;

    const std::pair<std::string, int> scales[] = {
        {"", -1},    {"тыс.", 0},       {"Тисячі", 0}, {"тысяча", 0},   {"млн", 1}, {"мільйона", 1},
        {"МЛН.", 1}, {"миллиардов", 2}, {"трлн.", 3},  {"трильйон", 3}, {"kg", -1}, {"x тыс", -1},
    };
    for (const auto& [written, index] : scales) EXPECT_EQ(SpeechText::scaleIndex(written), index) << written;
}

struct SpeechAmountCase {
    // Kept as written, since the separators and the digits after them decide between grouping and
    // a decimal part.
    std::string number;
    SpeechLang lang;
    int scale;
    std::optional<std::string> key;
    // The noun after the number lends its gender when there is neither a scale word nor a unit:
    // "минута" turns one into "одна", but with a million in between it stays "один".
    std::string following;
    std::string words;
};

// A comma before exactly three digits groups thousands, so "1,000" is a thousand, while "3,0001"
// is a decimal. A single dot is a decimal point, so "1.000" is one; two dots group. After a
// fraction the unit stands in the genitive singular, as in "2,5" dollars. After a scale word the
// currency is in the genitive plural, and the scale word itself follows the number. Unlike a plain
// 1000, a 1 with a scale word keeps its "одна".
TEST(SpeechTextAmounts, AgreeWithScaleCurrencyAndFollowingNoun) {
    using enum SpeechLang;
    const SpeechAmountCase cases[] = {
        {"5", ru, -1, "%", "", "пять процентов"},
        {"21", ru, -1, "₴", "", "двадцать одна гривна"},
        {"2", ru, -1, "€", "", "два евро"},
        {"3", uk, -1, "$", "", "три долари"},
        {"11", uk, -1, "$", "", "одинадцять доларів"},
        {"21", uk, -1, "%", "", "двадцять один відсоток"},
        {"1", ru, -1, std::nullopt, "минута", "одна"},
        {"1", ru, -1, std::nullopt, "Минуты", "одна"},
        {"2", uk, -1, std::nullopt, "години", "дві"},
        {"1", ru, -1, std::nullopt, "час", "один"},
        {"1", ru, -1, std::nullopt, "", "один"},
        // Groupings against decimals.
        {"1 000", ru, -1, std::nullopt, "", "тысяча"},
        {"2\u202F000\u00A0000", ru, -1, std::nullopt, "", "два миллиона"},
        {"1,000", ru, -1, std::nullopt, "", "тысяча"},
        {"12,345,678", uk, -1, std::nullopt, "",
         "дванадцять мільйонів триста сорок п'ять тисяч шістсот сімдесят вісім"},
        {"1.000.000", ru, -1, std::nullopt, "", "один миллион"},
        {"1.000", ru, -1, std::nullopt, "", "один"},
        {"10.000", uk, -1, std::nullopt, "", "десять"},
        {"3,000", ru, -1, "$", "", "три тысячи долларов"},
        {"3,0001", ru, -1, "$", "", "три запятая ноль ноль ноль один доллара"},
        {"2,5", ru, -1, "$", "", "две целых пять десятых доллара"},
        {"1,5", uk, -1, "%", "", "одна ціла п'ять десятих відсотка"},
        // Scale words, with and without a currency.
        {"1,5", ru, 1, "$", "", "одна целая пять десятых миллиона долларов"},
        {"5", ru, 0, "$", "", "пять тысяч долларов"},
        {"2", ru, 1, "₴", "", "два миллиона гривен"},
        {"1", ru, 0, std::nullopt, "", "одна тысяча"},
        {"21", uk, 2, std::nullopt, "", "двадцять один мільярд"},
        {"1", ru, 1, std::nullopt, "минута", "один миллион"},
        {"7", ru, 3, "₽", "", "семь триллионов рублей"},
    };
    for (const SpeechAmountCase& c : cases) {
        EXPECT_EQ(SpeechText::speakAmount(c.number, c.lang, c.scale, c.key, c.following), c.words) << c.number;
    }
}

}  // namespace
}  // namespace tolvex
