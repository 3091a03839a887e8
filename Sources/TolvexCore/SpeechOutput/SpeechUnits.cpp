/*
 * Finds numbers followed by a unit and swaps the unit for a word in the grammatical form that the
 * number calls for. Two fixed tables, one of singular and plural pairs and one of four Polish
 * forms, are merged on first use into a single map from language to unit to forms. spellOut looks
 * up the language, walks the matches of the pattern and copies everything but the units through
 * unchanged. The unit list, the order of both tables and the units in the pattern must agree,
 * since they are joined by position and by text.
 */
#include "SpeechOutput/SpeechUnits.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::SpeechUnits {

namespace {

// Both word tables are read by position in this list, so a new unit needs a row at the same place
// in each of them and its text in the pattern.
constexpr std::array<std::string_view, 8> units{"kg", "g", "mg", "km", "cm", "mm", "l", "ml"};

// For each unit in the order of `units`: the word after 1, then the word after every other number.
struct SingularPlural {
    // Two lower-case letters, as spellOut looks the language up by the first two letters of the
    // lower-cased code.
    std::string_view language;
    std::array<std::pair<std::string_view, std::string_view>, 8> words;
};

// Where a unit word does not change after a number, as in German and Dutch, both halves of the
// pair are the same.
constexpr std::array<SingularPlural, 7> singularPluralWords{{
    {"en",
     {{{"kilogram", "kilograms"},
       {"gram", "grams"},
       {"milligram", "milligrams"},
       {"kilometer", "kilometers"},
       {"centimeter", "centimeters"},
       {"millimeter", "millimeters"},
       {"liter", "liters"},
       {"milliliter", "milliliters"}}}},
    {"de",
     {{{"Kilogramm", "Kilogramm"},
       {"Gramm", "Gramm"},
       {"Milligramm", "Milligramm"},
       {"Kilometer", "Kilometer"},
       {"Zentimeter", "Zentimeter"},
       {"Millimeter", "Millimeter"},
       {"Liter", "Liter"},
       {"Milliliter", "Milliliter"}}}},
    {"nl",
     {{{"kilogram", "kilogram"},
       {"gram", "gram"},
       {"milligram", "milligram"},
       {"kilometer", "kilometer"},
       {"centimeter", "centimeter"},
       {"millimeter", "millimeter"},
       {"liter", "liter"},
       {"milliliter", "milliliter"}}}},
    {"es",
     {{{"kilogramo", "kilogramos"},
       {"gramo", "gramos"},
       {"miligramo", "miligramos"},
       {"kilómetro", "kilómetros"},
       {"centímetro", "centímetros"},
       {"milímetro", "milímetros"},
       {"litro", "litros"},
       {"mililitro", "mililitros"}}}},
    {"fr",
     {{{"kilogramme", "kilogrammes"},
       {"gramme", "grammes"},
       {"milligramme", "milligrammes"},
       {"kilomètre", "kilomètres"},
       {"centimètre", "centimètres"},
       {"millimètre", "millimètres"},
       {"litre", "litres"},
       {"millilitre", "millilitres"}}}},
    {"it",
     {{{"chilogrammo", "chilogrammi"},
       {"grammo", "grammi"},
       {"milligrammo", "milligrammi"},
       {"chilometro", "chilometri"},
       {"centimetro", "centimetri"},
       {"millimetro", "millimetri"},
       {"litro", "litri"},
       {"millilitro", "millilitri"}}}},
    {"pt",
     {{{"quilograma", "quilogramas"},
       {"grama", "gramas"},
       {"miligrama", "miligramas"},
       {"quilômetro", "quilômetros"},
       {"centímetro", "centímetros"},
       {"milímetro", "milímetros"},
       {"litro", "litros"},
       {"mililitro", "mililitros"}}}},
}};

// Polish, in the order of `units`: one, few, many, fraction.
constexpr std::array<std::array<std::string_view, 4>, 8> polishWords{{
    {"kilogram", "kilogramy", "kilogramów", "kilograma"},
    {"gram", "gramy", "gramów", "grama"},
    {"miligram", "miligramy", "miligramów", "miligrama"},
    {"kilometr", "kilometry", "kilometrów", "kilometra"},
    {"centymetr", "centymetry", "centymetrów", "centymetra"},
    {"milimetr", "milimetry", "milimetrów", "milimetra"},
    {"litr", "litry", "litrów", "litra"},
    {"mililitr", "mililitry", "mililitrów", "mililitra"},
}};

// Brings both tables to the same four forms, so that the look-up needs no case for each language.
// A pair uses its plural for few, many and fraction: English "1.5 kg" becomes "1.5 kilograms".
std::map<std::string, std::map<std::string, Forms>> buildWords() {
    std::map<std::string, std::map<std::string, Forms>> table;
    for (const auto& [language, pairs] : singularPluralWords) {
        auto& forms = table[std::string(language)];
        for (std::size_t unit = 0; unit < units.size(); ++unit) {
            const std::string plural(pairs[unit].second);
            forms[std::string(units[unit])] = Forms{std::string(pairs[unit].first), plural, plural, plural};
        }
    }
    auto& polish = table["pl"];
    for (std::size_t unit = 0; unit < units.size(); ++unit) {
        const auto& [one, few, many, fraction] = polishWords[unit];
        polish[std::string(units[unit])] =
            Forms{std::string(one), std::string(few), std::string(many), std::string(fraction)};
    }
    return table;
}

// The same characters that the pattern allows between groups of three; one added only there would
// stay among the digits and spoil the value.
bool isGroupSeparator(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x202F || c == '.' || c == ','; }

// The digits of a whole number written with group separators.
std::u32string wholeDigits(std::string_view whole) {
    std::u32string digits;
    text::forEachCodePoint(whole, [&](const text::CodePoint& point) {
        if (!isGroupSeparator(point.value)) digits += point.value;
    });
    return digits;
}

// The value of the last nine digits; 0 when one of them is not an ASCII digit.
std::int64_t lastNineValue(std::u32string_view digits) {
    // Nine digits are at most 999,999,999, so a number of any length fits, and the last two
    // digits, which decide the Polish form, are still exact.
    const auto tail = digits.substr(digits.size() > 9 ? digits.size() - 9 : 0);
    std::int64_t value = 0;
    for (const char32_t digit : tail) {
        if (digit < '0' || digit > '9') return 0;
        value = value * 10 + (digit - '0');
    }
    return value;
}

// Any decimal part decides first, so "1.0" takes the fraction form. A separator before exactly
// three digits is read as grouping, though: "1.500" is the whole number 1500 and takes many.
const std::string& formFor(const Forms& forms, const text::RegexMatch& match, bool polish) {
    if (match.groups[2]) return forms.fraction;
    const std::u32string digits = wholeDigits(match.text(1));
    const std::int64_t n = lastNineValue(digits);
    // A longer number that merely ends in 000000001 is not one.
    if (digits.size() <= 9 && n == 1) return forms.one;
    // 22 ends in 2 and lies outside 12 to 14, so it takes few; 12 and 112 end in 12 and take many.
    // The form is asked for in Polish only; elsewhere it equals many.
    if (polish && n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return forms.few;
    return forms.many;
}

}  // namespace

// Built once, on the first call, and kept until the program ends, so references into it stay
// valid.
const std::map<std::string, std::map<std::string, Forms>>& words() {
    static const auto table = buildWords();
    return table;
}

// The grouped form is tried before the plain run of digits; otherwise "1.500" would match as 1
// with the decimals 500. The look-behind stops a match from starting inside a longer number or a
// word such as "A4", and the look-ahead stops "5 g" from matching in "5 grams".
const text::Regex& pattern() {
    static const text::Regex compiled = [] {
        try {
            return text::Regex(
                "(?<![\\p{L}\\d])(\\d{1,3}(?:[ \u00A0\u202F.,]\\d{3})+|\\d+)(?:[.,](\\d+))?([ \u00A0\u202F]?)"
                "(kg|mg|km|cm|mm|ml|g|l)(?![\\p{L}\\d'\u2019])");
        } catch (const text::RegexError& error) {
            // A fixed text of the program: one that does not compile is a fault to find at once.
            std::fprintf(stderr, "SpeechUnits: %s\n", error.what());
            std::abort();
        }
    }();
    return compiled;
}

// In Polish "2,5 kg i 3kg" becomes "2,5 kilograma i 3 kilogramy": the first number has a decimal
// part, and the second takes few and gains a space.
std::string spellOut(std::string_view text, std::string_view language) {
    const std::string code = text::utf16Substring(text::lowercased(language), 0, 2);
    const auto table = words().find(code);
    if (table == words().end()) return std::string(text);
    const bool polish = code == "pl";
    std::string out;
    std::size_t last = 0;
    for (const text::RegexMatch& match : pattern().allMatches(text)) {
        // Group 4 is not optional in the pattern, so every match has it and the dereference holds.
        const text::RegexGroup& unit = *match.groups[4];
        // Copies the text since the last unit together with the number and its space, exactly as
        // written.
        out += text.substr(last, unit.begin - last);
        if (match.text(3).empty()) out += ' ';
        // at() throws for a unit that the table lacks, so each unit in the pattern must have an
        // entry for every language.
        out += formFor(table->second.at(unit.text), match, polish);
        last = unit.end;
    }
    out += text.substr(last);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Forms& forms) {
    return FieldPrinter(out)("one", forms.one)("few", forms.few)("many", forms.many)("fraction", forms.fraction).done();
}

}  // namespace tolvex::SpeechUnits
