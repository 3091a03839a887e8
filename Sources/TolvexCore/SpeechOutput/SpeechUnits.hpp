#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

#include "Text/Regex.hpp"

// Measurement units said as words in the languages without speech rules of their own: "5 kg" is spoken
// "5 kilograms", "2,5 kg" in Polish "2,5 kilograma". The number stays as written; only the unit is replaced, in the
// form the number asks for. Pure functions over fixed tables; any thread may call them.
namespace tolvex::SpeechUnits {

// The forms of one unit word.
struct Forms {
    std::string one;       // a whole number equal to 1
    std::string few;       // Polish whole numbers ending in 2, 3 or 4 but not in 12, 13 or 14
    std::string many;      // every other whole number
    std::string fraction;  // a number with a decimal part

    bool operator==(const Forms&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Forms& forms);

// Language code ("en", "de", "nl", "es", "fr", "it", "pt", "pl") → unit ("kg", "g", "mg", "km", "cm", "mm", "l",
// "ml") → its forms.
const std::map<std::string, std::map<std::string, Forms>>& words();

// A number (digits in groups of three apart by a space, no-break space, narrow no-break space, full stop or comma,
// or a plain run of digits; an optional decimal part after "." or ","), at most one space of those kinds, and a
// lower-case unit, neither after a letter or digit nor before a letter, digit or apostrophe. Groups: 1 the whole
// number, 2 the decimal digits, 3 the space, 4 the unit.
const text::Regex& pattern();

// The text with every unit after a number replaced by its word in the language of the code (its first two letters,
// in any case); one space is put between a number and a word that were written together. A language without a
// table gives the text unchanged.
std::string spellOut(std::string_view text, std::string_view language);

}  // namespace tolvex::SpeechUnits
