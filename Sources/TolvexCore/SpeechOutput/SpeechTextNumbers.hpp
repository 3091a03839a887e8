#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SpeechOutput/SpeechLang.hpp"

// The number vocabulary of Russian and Ukrainian speech: cardinals in three genders, decimals, ordinals in three
// cases, and amounts with scale words, currencies and percent in the agreeing form. Pure functions over constant
// tables; none fails, and any thread may call them.
namespace tolvex::SpeechText {

enum class Gender { m, f, n };
enum class OrdinalCase { nom, gen, loc };
// The declension type of an ordinal stem.
enum class OrdinalType { hard, soft, stressed };

// A counted word with its gender and its forms after "one", "few", "many" and after a fractional number (the
// genitive singular), in that order.
struct CountedUnit {
    Gender gender;
    std::array<std::string_view, 4> forms;
};

// 0 (one), 1 (few) or 2 (many), by the last two digits of x.
int pluralIndex(double x);

// The word of a digit 0-9; "one" and "two" agree with the gender.
std::string unit(SpeechLang lang, Gender gender, int digit);

// The words of 0-999 (none for 0); the last digit agrees with the gender.
std::vector<std::string> triad(int n, SpeechLang lang, Gender gender);

// The cardinal words of the whole magnitude of x (sign and fraction dropped). A single thousand has no "one"; from
// 1e15 the number is read digit by digit; a value that is not finite gives jsNumberString of it.
std::string numberToWords(double x, SpeechLang lang, Gender gender);

// The text read as ECMAScript's Number() reads a decimal text: white space trimmed, empty gives 0, NaN when it does
// not parse.
double jsNumber(std::string_view text);

// The number written as ECMAScript's String() writes it ("NaN", "-Infinity", "1e+21", "5e-1" for 0.5).
std::string jsNumberString(double x);

// A decimal spoken from its digit texts: up to three fraction digits as "whole and tenths/hundredths/thousandths",
// more as the whole, the word for "comma" and the digits one by one; an empty fraction gives the whole alone.
std::string decimalToWords(std::string_view whole, std::string_view fraction, SpeechLang lang);

std::string ordinalEnding(SpeechLang lang, OrdinalType type, OrdinalCase ordinalCase);

// The ordinal words of 1-9999 (only the last word is ordinal: 2024 begins as a cardinal); other numbers give the
// cardinal words.
std::string ordinalToWords(int n, SpeechLang lang, OrdinalCase ordinalCase);

// The text without one final "." ("г." → "г", "грн.." → "грн."), as written units and year words are looked up.
std::string withoutTrailingDot(std::string_view text);

// The currency (or "%") that a written unit stands for: a currency sign or "%" itself, or the abbreviations "грн",
// "руб", "р" and "дол" in any case with or without a final dot. Nothing for the empty text or any other unit.
std::optional<std::string> unitKey(std::string_view written);

// 0 (thousand), 1 (million), 2 (billion) or 3 (trillion) for a written scale word or its abbreviation; -1 otherwise.
int scaleIndex(std::string_view written);

// The words of an amount as written (digits with group or decimal separators), with an optional scale (-1 for
// none) and currency key, in the form that agrees with them; without either, a number before a feminine noun
// (`following`, the next word of the text) is spoken in the feminine.
std::string speakAmount(std::string_view number, SpeechLang lang, int scale, const std::optional<std::string>& unitKey,
                        std::string_view following);

}  // namespace tolvex::SpeechText
