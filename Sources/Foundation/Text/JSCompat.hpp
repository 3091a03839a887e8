#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "Text/Regex.hpp"

// Text rules written with ECMAScript semantics (its regular-expression dialect without flags, the
// white-space set of its trim, a replace that hands each match to a function), run on ICU so that
// every rule written this way behaves the same wherever it is used.
namespace tolvex::JSCompat {

// A pattern in the ECMAScript dialect rewritten for ICU: "." outside a class matches every
// character but a line terminator, "$" is the very end of the text (\z), \s is the ECMAScript
// white-space set and \d the ASCII digits; every other character and escape is copied. \S inside
// a class has no ICU form: it is a programming error and stops the program.
std::string translate(std::string_view pattern);

// translate() compiled, case-insensitively when asked. Patterns are fixed texts of the program, so
// one that does not compile stops the program. Compile once and keep the result.
text::Regex regex(std::string_view pattern, bool ignoreCase = false);

// U+0009–U+000D, U+0020, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000
// and U+FEFF; not U+0085, U+180E or U+200B.
bool isWhitespace(char16_t unit);

// The text without leading and trailing isWhitespace() characters.
std::string trim(std::string_view text);

// One match handed to a replace transform: the whole searched text and the match in it. A group
// that took no part in the match reads as the empty text.
struct Match {
    std::string_view text;
    const text::RegexMatch& result;

    std::string group(std::size_t number) const { return result.text(number); }
};

// The text with every match (`all`) or only the first replaced, literally, by what `transform`
// returns for it; unchanged when nothing matches. A pattern that can match the empty text reports
// empty matches too, so "a*" on the empty text calls the transform once.
std::string replace(std::string_view text, const text::Regex& pattern, bool all,
                    const std::function<std::string(const Match&)>& transform);

// Whether a value read from JSON is the boolean false. A missing value (null pointer), true, the number 0, the
// text "false" and JSON null all give false.
bool isJSONFalse(const nlohmann::json* value);

}  // namespace tolvex::JSCompat
