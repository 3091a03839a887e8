/*
 * Turns numbers into Russian or Ukrainian words by picking stems and forms from one constant word
 * table per language. An amount as written has its spaces and group separators removed, is parsed
 * by jsNumber, and goes to numberToWords or, with a non-zero fraction, to decimalToWords; the
 * scale and currency words that follow take their form from pluralIndex. Cardinals are built from
 * groups of three digits, and ordinals reuse the cardinal words for all but their last word. The
 * word and currency tables are compile-time constants and the patterns are built once on first
 * use, so calls share no changing state and need no particular order.
 */
#include "SpeechOutput/SpeechTextNumbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Decimal.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::SpeechText {

namespace {

// An ordinal without its ending. The type selects the row of endings to append, so "трет" with the
// soft row gives "третий" and "втор" with the stressed row gives "второй".
struct OrdinalStem {
    std::string_view stem;
    OrdinalType type;
};

constexpr OrdinalType hardStem = OrdinalType::hard;
constexpr OrdinalType softStem = OrdinalType::soft;
constexpr OrdinalType stressedStem = OrdinalType::stressed;

// Every word one language needs to speak numbers.
struct NumberWords {
    // Indexed by the digit itself, so entry 0 is the word for zero.
    std::array<std::string_view, 10> units;  // masculine
    // The only digits whose word changes with gender; a neuter two has no entry because it sounds
    // like the masculine one.
    std::string_view oneFeminine, twoFeminine, oneNeuter;
    // Indexed by the number minus 10, so 15 is entry 5.
    std::array<std::string_view, 10> teens;
    // Entries 0 and 1 stay empty: numbers below 10 have no tens word, and 10-19 come from the
    // teens.
    std::array<std::string_view, 10> tens;
    std::array<std::string_view, 10> hundreds;
    // numberToWords and scaleIndex both rely on this order: entry k - 1 belongs to the k-th group
    // of three digits above the lowest one.
    std::array<CountedUnit, 4> scales;  // thousand, million, billion, trillion
    // The word for "whole" in a decimal, by plural index of the whole part.
    std::array<std::string_view, 3> whole;
    std::array<std::array<std::string_view, 3>, 3> fraction;  // by fraction digits 1-3, then plural index
    std::string_view comma;
    // Entry 0 is a placeholder, because a number ending in 0 takes its ordinal from the tens,
    // hundreds or thousands instead.
    std::array<OrdinalStem, 10> ordUnits;
    std::array<std::string_view, 10> ordTeens;  // 10-19
    std::array<OrdinalStem, 10> ordTens;
    // Plain stems without a type, like the teens and the thousandth: ordinalToWords gives all
    // three the hard endings.
    std::array<std::string_view, 10> ordHundreds;
    // Prefixes joined directly to the thousandth stem, so entry 2 gives "двухтысячный". Entry 1 is
    // empty because 1000 has no prefix.
    std::array<std::string_view, 10> ordThousands;
    std::string_view thousandth;
    // Rows and columns are reached by casting the enums to indexes, so reordering OrdinalType or
    // OrdinalCase means reordering both language tables as well.
    std::array<std::array<std::string_view, 3>, 3> endings;  // by OrdinalType, then OrdinalCase
};

// Members are initialized by position, so the values must keep the field order of NumberWords. In
// Russian the "few" and "many" forms of the fraction words are the same, but both must be present
// because pluralIndex picks among three.
constexpr NumberWords russianNumberWords{
    {"ноль", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"},
    "одна",
    "две",
    "одно",
    {"десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать", "шестнадцать", "семнадцать",
     "восемнадцать", "девятнадцать"},
    {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"},
    {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"},
    {{{Gender::f, {"тысяча", "тысячи", "тысяч", "тысячи"}},
      {Gender::m, {"миллион", "миллиона", "миллионов", "миллиона"}},
      {Gender::m, {"миллиард", "миллиарда", "миллиардов", "миллиарда"}},
      {Gender::m, {"триллион", "триллиона", "триллионов", "триллиона"}}}},
    {"целая", "целых", "целых"},
    {{{"десятая", "десятых", "десятых"}, {"сотая", "сотых", "сотых"}, {"тысячная", "тысячных", "тысячных"}}},
    "запятая",
    {{{"", hardStem},
      {"перв", hardStem},
      {"втор", stressedStem},
      {"трет", softStem},
      {"четвёрт", hardStem},
      {"пят", hardStem},
      {"шест", stressedStem},
      {"седьм", stressedStem},
      {"восьм", stressedStem},
      {"девят", hardStem}}},
    {"десят", "одиннадцат", "двенадцат", "тринадцат", "четырнадцат", "пятнадцат", "шестнадцат", "семнадцат",
     "восемнадцат", "девятнадцат"},
    {{{"", hardStem},
      {"", hardStem},
      {"двадцат", hardStem},
      {"тридцат", hardStem},
      {"сороков", stressedStem},
      {"пятидесят", hardStem},
      {"шестидесят", hardStem},
      {"семидесят", hardStem},
      {"восьмидесят", hardStem},
      {"девяност", hardStem}}},
    {"", "сот", "двухсот", "трёхсот", "четырёхсот", "пятисот", "шестисот", "семисот", "восьмисот", "девятисот"},
    {"", "", "двух", "трёх", "четырёх", "пяти", "шести", "семи", "восьми", "девяти"},
    "тысячн",
    {{{"ый", "ого", "ом"}, {"ий", "ьего", "ьем"}, {"ой", "ого", "ом"}}},
};

// The same layout as the Russian table. Here "few" differs from "many" in the fraction words
// ("цілі", "цілих"), and the stressed row of endings repeats the hard one, as no stem in this
// table is marked stressed.
constexpr NumberWords ukrainianNumberWords{
    {"нуль", "один", "два", "три", "чотири", "п'ять", "шість", "сім", "вісім", "дев'ять"},
    "одна",
    "дві",
    "одне",
    {"десять", "одинадцять", "дванадцять", "тринадцять", "чотирнадцять", "п'ятнадцять", "шістнадцять", "сімнадцять",
     "вісімнадцять", "дев'ятнадцять"},
    {"", "", "двадцять", "тридцять", "сорок", "п'ятдесят", "шістдесят", "сімдесят", "вісімдесят", "дев'яносто"},
    {"", "сто", "двісті", "триста", "чотириста", "п'ятсот", "шістсот", "сімсот", "вісімсот", "дев'ятсот"},
    {{{Gender::f, {"тисяча", "тисячі", "тисяч", "тисячі"}},
      {Gender::m, {"мільйон", "мільйони", "мільйонів", "мільйона"}},
      {Gender::m, {"мільярд", "мільярди", "мільярдів", "мільярда"}},
      {Gender::m, {"трильйон", "трильйони", "трильйонів", "трильйона"}}}},
    {"ціла", "цілі", "цілих"},
    {{{"десята", "десяті", "десятих"}, {"сота", "соті", "сотих"}, {"тисячна", "тисячні", "тисячних"}}},
    "кома",
    {{{"", hardStem},
      {"перш", hardStem},
      {"друг", hardStem},
      {"трет", softStem},
      {"четверт", hardStem},
      {"п'ят", hardStem},
      {"шост", hardStem},
      {"сьом", hardStem},
      {"восьм", hardStem},
      {"дев'ят", hardStem}}},
    {"десят", "одинадцят", "дванадцят", "тринадцят", "чотирнадцят", "п'ятнадцят", "шістнадцят", "сімнадцят",
     "вісімнадцят", "дев'ятнадцят"},
    {{{"", hardStem},
      {"", hardStem},
      {"двадцят", hardStem},
      {"тридцят", hardStem},
      {"сороков", hardStem},
      {"п'ятдесят", hardStem},
      {"шістдесят", hardStem},
      {"сімдесят", hardStem},
      {"вісімдесят", hardStem},
      {"дев'яност", hardStem}}},
    {"", "сот", "двохсот", "трьохсот", "чотирьохсот", "п'ятисот", "шестисот", "семисот", "восьмисот", "дев'ятисот"},
    {"", "", "двох", "трьох", "чотирьох", "п'яти", "шести", "семи", "восьми", "дев'яти"},
    "тисячн",
    {{{"ий", "ого", "ому"}, {"ій", "ього", "ьому"}, {"ий", "ого", "ому"}}},
};

// Any language other than Russian gets the Ukrainian words.
const NumberWords& numberWords(SpeechLang lang) {
    return lang == SpeechLang::ru ? russianNumberWords : ukrainianNumberWords;
}

// A currency (or percent) with its counted word in each language, Russian first.
struct SpeechCurrency {
    std::string_view key;
    std::array<CountedUnit, 2> units;
};

// Each key is what unitKey returns, so a new abbreviation there needs its sign here. The word for
// euro does not decline, hence its four equal forms; its neuter gender still matters, since it
// gives "одно евро" rather than "один евро".
constexpr std::array<SpeechCurrency, 7> speechCurrencies{{
    {"$",
     {{{Gender::m, {"доллар", "доллара", "долларов", "доллара"}},
       {Gender::m, {"долар", "долари", "доларів", "долара"}}}}},
    {"€", {{{Gender::n, {"евро", "евро", "евро", "евро"}}, {Gender::n, {"євро", "євро", "євро", "євро"}}}}},
    {"£", {{{Gender::m, {"фунт", "фунта", "фунтов", "фунта"}}, {Gender::m, {"фунт", "фунти", "фунтів", "фунта"}}}}},
    {"₴",
     {{{Gender::f, {"гривна", "гривны", "гривен", "гривны"}}, {Gender::f, {"гривня", "гривні", "гривень", "гривні"}}}}},
    {"₽", {{{Gender::m, {"рубль", "рубля", "рублей", "рубля"}}, {Gender::m, {"рубль", "рублі", "рублів", "рубля"}}}}},
    {"¥", {{{Gender::f, {"иена", "иены", "иен", "иены"}}, {Gender::f, {"єна", "єни", "єн", "єни"}}}}},
    {"%",
     {{{Gender::m, {"процент", "процента", "процентов", "процента"}},
       {Gender::m, {"відсоток", "відсотки", "відсотків", "відсотка"}}}}},
}};

const SpeechCurrency* speechCurrency(std::string_view key) {
    for (const SpeechCurrency& entry : speechCurrencies) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

// A missing or unknown key gives null, and speakAmount then speaks the number without a currency
// word. The pointer refers to the constant table, so it stays valid.
const CountedUnit* speechCurrencyUnit(const std::optional<std::string>& key, SpeechLang lang) {
    const SpeechCurrency* entry = key ? speechCurrency(*key) : nullptr;
    if (!entry) return nullptr;
    return &entry->units[lang == SpeechLang::ru ? 0 : 1];
}

struct NumberPatterns {
    text::Regex amountSpaces = JSCompat::regex(R"([\s\u00A0\u202F])");
    // One comma group is enough to count as thousands: "1,234" is 1234.
    text::Regex commaThousands = JSCompat::regex(R"(^\d{1,3}(,\d{3})+$)");
    // Dots need at least two groups, because a single one is taken as a decimal point: "1.234.567"
    // is 1234567, but "1.234" is one and 234 thousandths.
    text::Regex dotThousands = JSCompat::regex(R"(^\d{1,3}(\.\d{3}){2,}$)");
    text::Regex separators = JSCompat::regex(R"([.,])");
    text::Regex decimal = JSCompat::regex(R"(^(\d+)[.,](\d+)$)");
    text::Regex trailingDot = JSCompat::regex(R"(\.$)");
    // In the order of NumberWords::scales, since the position of the match is the scale index.
    // Only the start of the word is tested, which covers abbreviations and every case ending in
    // both languages.
    std::array<text::Regex, 4> scales{
        JSCompat::regex("^(тис|тыс)"),
        JSCompat::regex("^(млн|мільйон|миллион)"),
        JSCompat::regex("^(млрд|мільярд|миллиард)"),
        JSCompat::regex("^(трлн|трильйон|триллион)"),
    };
    // Beginnings of feminine nouns in both languages. They matter where the number ends in the
    // word for one or two, as in "двадцать одна книга".
    text::Regex feminineNoun = JSCompat::regex(
        "^(гривн|гривен|тисяч|тысяч|копій|копійк|копе|годин|хвилин|минут|секунд|доб|людин|книг|сторінк|страниц|особ|"
        "недел|єн|иен)",
        true);
};

const NumberPatterns& numberPatterns() {
    // A function-local static is built on the first call, exactly once even when several threads
    // arrive together.
    static const NumberPatterns compiled;
    return compiled;
}

std::string spokenInOrder(const std::vector<std::string>& parts) { return text::joined(parts, " "); }

// Every character as its digit word, an empty word for anything but an ASCII digit.
std::vector<std::string> spokenDigits(std::string_view digits, SpeechLang lang) {
    std::vector<std::string> spoken;
    text::forEachCodePoint(digits, [&](const text::CodePoint& point) {
        const bool digit = point.value >= '0' && point.value <= '9';
        spoken.push_back(digit ? unit(lang, Gender::m, static_cast<int>(point.value - '0')) : "");
    });
    return spoken;
}

// Whether a decimal literal that does not fit a double is too large (rather than too small): its first significant
// digit stands before the decimal point once the exponent is applied.
bool decimalLiteralOverflows(std::string_view literal) {
    const std::size_t exponentAt = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, exponentAt);
    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = literal.substr(exponentAt + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        // The exponent is capped while it is read, so a very long run of exponent digits cannot
        // overflow the integer; 100000 is already far beyond the range of a double.
        for (const char digit : digits) exponent = std::min(exponent * 10 + (digit - '0'), 100000LL);
        if (negative) exponent = -exponent;
    }
    // Without a point, the point is taken to stand after the last digit.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstSignificant = mantissa.find_first_of("123456789");
    const long long position = static_cast<long long>(point) - static_cast<long long>(firstSignificant);
    // Gives the power of ten of the leading digit plus one. "1e400" has position 1, so 401 means
    // too large; "0.001e-400" has position -3, corrected to -2 because the point itself takes up a
    // place, so -402 means too small. The caller asks only about literals out of range, so a
    // non-zero digit exists.
    return (firstSignificant < point ? position : position + 1) + exponent > 0;
}

// ECMAScript's StrDecimalLiteral without its sign: "Infinity", or digits with an optional point and exponent.
bool isUnsignedDecimalLiteral(std::string_view text) {
    if (text == "Infinity") return true;
    std::size_t at = 0;
    std::size_t digits = 0;
    auto skipDigits = [&] {
        std::size_t count = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++count;
        return count;
    };
    digits += skipDigits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += skipDigits();
    }
    // At least one digit must stand on either side of the point: "5." and ".5" pass, "." alone
    // does not.
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        // An exponent mark without digits, as in "1e", makes the whole text invalid.
        if (skipDigits() == 0) return false;
    }
    return at == text.size();
}

}  // namespace

std::string withoutTrailingDot(std::string_view text) {
    return JSCompat::replace(text, numberPatterns().trailingDot, false, [](const JSCompat::Match&) { return ""; });
}

int pluralIndex(double x) {
    // 21 gives 1 and 21, so "one"; 11 gives 1 and 11, so "many"; 22 is "few" but 12 and 112 are
    // "many". NaN fails every comparison and ends as "many", so the result is a valid index for
    // any input.
    const double a = std::fmod(x, 10);
    const double b = std::fmod(x, 100);
    if (a == 1 && b != 11) return 0;
    if (a >= 2 && a <= 4 && (b < 12 || b > 14)) return 1;
    return 2;
}

// The digit is used as an index without a check, so callers must keep it within 0-9.
std::string unit(SpeechLang lang, Gender gender, int digit) {
    const NumberWords& table = numberWords(lang);
    if (gender == Gender::f && digit == 1) return std::string(table.oneFeminine);
    if (gender == Gender::f && digit == 2) return std::string(table.twoFeminine);
    if (gender == Gender::n && digit == 1) return std::string(table.oneNeuter);
    return std::string(table.units[static_cast<std::size_t>(digit)]);
}

std::vector<std::string> triad(int n, SpeechLang lang, Gender gender) {
    const NumberWords& table = numberWords(lang);
    std::vector<std::string> spoken;
    if (n >= 100) spoken.emplace_back(table.hundreds[static_cast<std::size_t>(n / 100)]);
    const int rest = n % 100;
    // A teen is one word that covers both tens and units, so nothing may follow it: 115 is "сто
    // пятнадцать".
    if (rest >= 10 && rest <= 19) {
        spoken.emplace_back(table.teens[static_cast<std::size_t>(rest - 10)]);
        return spoken;
    }
    if (rest > 19) spoken.emplace_back(table.tens[static_cast<std::size_t>(rest / 10)]);
    if (rest % 10 != 0) spoken.push_back(unit(lang, gender, rest % 10));
    return spoken;
}

std::string numberToWords(double x, SpeechLang lang, Gender gender) {
    if (!std::isfinite(x)) return jsNumberString(x);
    const double magnitude = std::floor(std::fabs(x));
    // Zero needs its own answer because the loop below produces no groups for it. Fractions below
    // one also end here.
    if (magnitude == 0) return unit(lang, gender, 0);
    // The scale words reach only trillions, so five groups of three digits are the most the loop
    // can name; a sixth would index past the table. The limit also keeps the cast to a 64-bit
    // integer in range.
    if (magnitude >= 1e15) return spokenInOrder(spokenDigits(jsNumberString(magnitude), lang));

    std::vector<int> triads;  // least significant first
    for (auto rest = static_cast<std::int64_t>(magnitude); rest > 0; rest /= 1000)
        triads.push_back(static_cast<int>(rest % 1000));
    std::vector<std::string> spoken;
    for (std::size_t k = triads.size(); k-- > 0;) {
        const int value = triads[k];
        // An empty group is silent together with its scale word: 1000005 is "один миллион пять".
        if (value == 0) continue;
        if (k == 0) {
            for (std::string& word : triad(value, lang, gender)) spoken.push_back(std::move(word));
            continue;
        }
        const CountedUnit& scale = numberWords(lang).scales[k - 1];
        // The number before a scale word agrees with that word and not with the caller's gender:
        // 21000 is "двадцать одна тысяча". Only a group of exactly one thousand drops its number,
        // so 1001 is "тысяча один" while a million keeps "один".
        if (k > 1 || value != 1) {
            for (std::string& word : triad(value, lang, scale.gender)) spoken.push_back(std::move(word));
        }
        spoken.emplace_back(scale.forms[static_cast<std::size_t>(pluralIndex(value))]);
    }
    return spokenInOrder(spoken);
}

double jsNumber(std::string_view text) {
    const std::string trimmed = JSCompat::trim(text);
    if (trimmed.empty()) return 0;
    std::string_view literal = trimmed;
    const bool negative = literal.front() == '-';
    if (literal.front() == '-' || literal.front() == '+') literal.remove_prefix(1);
    // Checked before the conversion because from_chars accepts more than this grammar, such as
    // "inf" and "nan", and would stop silently at trailing text.
    if (!isUnsignedDecimalLiteral(literal)) return std::numeric_limits<double>::quiet_NaN();

    // Already the result for "Infinity"; otherwise from_chars replaces it.
    double value = std::numeric_limits<double>::infinity();
    if (literal != "Infinity") {
        const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
        // from_chars reports the same error for too large and too small values, so the literal
        // itself decides between infinity and zero.
        if (error == std::errc::result_out_of_range)
            value = decimalLiteralOverflows(literal) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::string jsNumberString(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    // Negative zero equals zero and so is also written without a sign.
    if (x == 0) return "0";
    if (x < 0) return "-" + jsNumberString(-x);

    // The fewest digits that read back as x, split into the digits and the position of the decimal point.
    const std::string shortest = text::shortestScientific(x);
    const std::size_t exponentAt = shortest.find('e');
    const std::string mantissa = shortest.substr(0, exponentAt);
    const int exponent = std::stoi(shortest.substr(exponentAt + 1));
    const std::size_t pointAt = std::min(mantissa.find('.'), mantissa.size());
    std::string digits = mantissa.substr(0, pointAt) + mantissa.substr(std::min(pointAt + 1, mantissa.size()));
    // The value is 0.digits times ten to the power n, so n counts the digits before the decimal
    // point. For 1500 the shortest form 1.5e3 gives digits "15" and n = 4.
    int n = static_cast<int>(pointAt) + exponent;
    while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1), --n;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int k = static_cast<int>(digits.size());

    // All digits stand before the point and zeros fill the gap: "15" with n = 4 becomes "1500".
    // Above 21 places the exponent form takes over, so 1e21, with n = 22, becomes "1e+21".
    if (n <= 21 && n >= k) return digits + std::string(static_cast<std::size_t>(n - k), '0');
    // The point falls inside the digits: 12.5 has digits "125" and n = 2.
    if (n <= 21 && n > 0) return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(n);
    std::string out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    return out + "e" + (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
}

std::string decimalToWords(std::string_view whole, std::string_view fraction, SpeechLang lang) {
    const NumberWords& table = numberWords(lang);
    const double wholeValue = jsNumber(whole);
    const std::size_t fractionDigits = text::utf16Length(fraction);
    // Must come before the table lookup below, which uses the number of fraction digits minus one
    // as an index.
    if (fraction.empty()) return numberToWords(wholeValue, lang, Gender::f);
    // The count of digits names the fraction and their value is what is spoken, so leading zeros
    // matter: "3" and "05" give "три целых пять сотых". Both numbers are feminine to agree with
    // the words after them.
    if (fractionDigits <= 3) {
        const double fractionValue = jsNumber(fraction);
        return spokenInOrder({
            numberToWords(wholeValue, lang, Gender::f),
            std::string(table.whole[static_cast<std::size_t>(pluralIndex(wholeValue))]),
            numberToWords(fractionValue, lang, Gender::f),
            std::string(table.fraction[fractionDigits - 1][static_cast<std::size_t>(pluralIndex(fractionValue))]),
        });
    }
    std::vector<std::string> spoken{numberToWords(wholeValue, lang, Gender::m), std::string(table.comma)};
    for (std::string& word : spokenDigits(fraction, lang)) spoken.push_back(std::move(word));
    return spokenInOrder(spoken);
}

std::string ordinalEnding(SpeechLang lang, OrdinalType type, OrdinalCase ordinalCase) {
    return std::string(
        numberWords(lang).endings[static_cast<std::size_t>(type)][static_cast<std::size_t>(ordinalCase)]);
}

std::string ordinalToWords(int n, SpeechLang lang, OrdinalCase ordinalCase) {
    // Outside this range the tables have no ordinal stems, and the prefix for thousands would be
    // indexed past its end.
    if (n < 1 || n > 9999) return numberToWords(n, lang, Gender::m);
    const NumberWords& table = numberWords(lang);
    const std::string hardEnding = ordinalEnding(lang, OrdinalType::hard, ordinalCase);
    const int thousands = n / 1000;
    // Round thousands form a single word, 2000 being "двухтысячный", so they cannot go through the
    // head and remainder below.
    if (n % 1000 == 0) {
        const std::string_view prefix = thousands == 1 ? "" : table.ordThousands[static_cast<std::size_t>(thousands)];
        return std::string(prefix) + std::string(table.thousandth) + hardEnding;
    }

    // For 2024 the head is "две тысячи " and the remaining 24 gives "двадцать четвёртый".
    // numberToWords applies its rule for a single thousand here too, so 1905 starts with "тысяча".
    const std::string head = n > 999 ? numberToWords(thousands * 1000, lang, Gender::m) + " " : "";
    const int belowThousand = n - thousands * 1000;
    const auto hundreds = static_cast<std::size_t>(belowThousand / 100);
    const int rest = belowThousand % 100;
    // The hundreds are not zero here, since round thousands have already returned: 1900 is "тысяча
    // девятисотый".
    if (rest == 0) return head + std::string(table.ordHundreds[hundreds]) + hardEnding;

    const std::string mid = belowThousand > 99 ? std::string(table.hundreds[hundreds]) + " " : "";
    std::string last;
    if (rest >= 10 && rest <= 19) {
        last = std::string(table.ordTeens[static_cast<std::size_t>(rest - 10)]) + hardEnding;
    } else if (rest % 10 != 0) {
        const OrdinalStem& stem = table.ordUnits[static_cast<std::size_t>(rest % 10)];
        if (rest >= 20) last = std::string(table.tens[static_cast<std::size_t>(rest / 10)]) + " ";
        last += std::string(stem.stem) + ordinalEnding(lang, stem.type, ordinalCase);
    } else {
        // Only round tens from 20 to 90 get here, so the two empty entries are never used.
        const OrdinalStem& stem = table.ordTens[static_cast<std::size_t>(rest / 10)];
        last = std::string(stem.stem) + ordinalEnding(lang, stem.type, ordinalCase);
    }
    return head + mid + last;
}

std::optional<std::string> unitKey(std::string_view written) {
    if (written.empty()) return std::nullopt;
    const std::string abbreviation = withoutTrailingDot(text::lowercased(written));
    if (abbreviation == "грн") return "₴";
    if (abbreviation == "руб" || abbreviation == "р") return "₽";
    if (abbreviation == "дол") return "$";
    // Signs are compared as written, without removing a dot: "грн." is found above, but "$." is
    // not a unit.
    if (speechCurrency(written)) return std::string(written);
    return std::nullopt;
}

int scaleIndex(std::string_view written) {
    if (written.empty()) return -1;
    const std::string lowered = text::lowercased(written);
    const auto& scales = numberPatterns().scales;
    for (std::size_t index = 0; index < scales.size(); ++index) {
        if (scales[index].search(lowered)) return static_cast<int>(index);
    }
    return -1;
}

std::string speakAmount(std::string_view number, SpeechLang lang, int scale, const std::optional<std::string>& unitKey,
                        std::string_view following) {
    const NumberPatterns& re = numberPatterns();
    const std::string digits = re.amountSpaces.replaceAll(number, "");
    std::string integer = digits;
    std::string fraction;
    // Grouping is tested before the decimal pattern because "1,234" fits both and would otherwise
    // be read as a fraction. A text that fits neither, such as "250", goes to jsNumber whole.
    if (re.commaThousands.matches(digits) || re.dotThousands.matches(digits)) {
        integer = re.separators.replaceAll(digits, "");
    } else if (auto parts = re.decimal.firstMatch(digits)) {
        integer = parts->text(1);
        fraction = parts->text(2);
    }
    const double value = jsNumber(integer);
    // A fraction of zeros is not spoken: "5,00" with "$" is "пять долларов".
    const bool hasFraction = !fraction.empty() && jsNumber(fraction) > 0;
    const CountedUnit* scaleUnit =
        scale >= 0 && scale < 4 ? &numberWords(lang).scales[static_cast<std::size_t>(scale)] : nullptr;
    const CountedUnit* currencyWord = speechCurrencyUnit(unitKey, lang);

    std::vector<std::string> spoken;
    if (hasFraction) {
        spoken.push_back(decimalToWords(integer, fraction, lang));
        if (scaleUnit) {
            // After a fraction the scale word takes its fourth form, and a currency behind a scale
            // word is always in the "many" form: "2,5" million with "$" is "две целых пять десятых
            // миллиона долларов".
            spoken.emplace_back(scaleUnit->forms[3]);
            if (currencyWord) spoken.emplace_back(currencyWord->forms[2]);
        } else if (currencyWord) {
            spoken.emplace_back(currencyWord->forms[3]);
        }
        return spokenInOrder(spoken);
    }

    // The number agrees with the word right after it, so the scale comes before the currency, and
    // the following noun counts only when neither is present: 2 thousand euros start with the
    // feminine "две тысячи".
    Gender gender = Gender::m;
    if (scaleUnit) {
        gender = scaleUnit->gender;
    } else if (currencyWord) {
        gender = currencyWord->gender;
    } else if (re.feminineNoun.search(following)) {
        gender = Gender::f;
    }
    const auto plural = static_cast<std::size_t>(pluralIndex(value));
    spoken.push_back(numberToWords(value, lang, gender));
    if (scaleUnit) {
        spoken.emplace_back(scaleUnit->forms[plural]);
        // The currency depends on the scale word and not on the number, so one million is still
        // "один миллион долларов".
        if (currencyWord) spoken.emplace_back(currencyWord->forms[2]);
    } else if (currencyWord) {
        spoken.emplace_back(currencyWord->forms[plural]);
    }
    return spokenInOrder(spoken);
}

}  // namespace tolvex::SpeechText
