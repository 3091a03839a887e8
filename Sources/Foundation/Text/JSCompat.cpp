/*
 * Rewrites ECMAScript regular expressions into ICU's dialect and gives the matching trim, replace
 * and white-space rules. A pattern flows through translate() into regex(), which compiles it; the
 * result is what callers hand to replace(). Translation and trimming step by code point, so a
 * multi-byte character is never cut. Faults in a pattern end the process, while text that merely
 * does not match is an ordinary result.
 */
#include "Text/JSCompat.hpp"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "Text/CodePoints.hpp"

namespace tolvex::JSCompat {

namespace {

// The members of the white-space set as written into an ICU class.
constexpr std::string_view whitespaceMembers =
    "\\t\\n\\u000B\\f\\r \u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF";

// The range check must come before the cast: without it U+10020 would be cut to 0x0020 and pass
// for a space.
bool isWhitespacePoint(char32_t c) { return c <= 0xFFFF && isWhitespace(static_cast<char16_t>(c)); }

// Every pattern is a fixed text of the program, so a bad one is a fault to find at once.
[[noreturn]] void programmingError(const std::string& message) {
    std::fprintf(stderr, "JSCompat: %s\n", message.c_str());
    std::abort();
}

}  // namespace

// One pass that keeps a single piece of state, whether it stands inside [...]. For example "^\s.$"
// becomes "^", the bracketed white-space set, the bracketed negated line terminators and "\z".
std::string translate(std::string_view pattern) {
    std::string out;
    bool inClass = false;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const text::CodePoint point = text::codePointAt(pattern, at);
        const std::string_view character = pattern.substr(at, point.length);
        at += point.length;
        // A backslash that ends the pattern has nothing to pair with, so it falls through and is
        // copied as it stands.
        if (point.value == '\\' && at < pattern.size()) {
            const text::CodePoint escaped = text::codePointAt(pattern, at);
            at += escaped.length;
            switch (escaped.value) {
                case 's':
                    // Inside a class the members are spliced in bare, so "[\s,]" stays one class;
                    // outside they need brackets of their own.
                    out += inClass ? std::string(whitespaceMembers) : "[" + std::string(whitespaceMembers) + "]";
                    break;
                case 'S':
                    if (inClass) programmingError("\\S inside a character class: " + std::string(pattern));
                    out += "[^" + std::string(whitespaceMembers) + "]";
                    break;
                case 'd':
                    out += inClass ? "0-9" : "[0-9]";
                    break;
                default:
                    // Taking the escaped character here, together with its backslash, keeps "\["
                    // from opening a class and "\." or "\$" from being rewritten below.
                    out += '\\';
                    out += pattern.substr(escaped.offset, escaped.length);
            }
            continue;
        }
        // In a class "." and "$" are literal, so they are copied and only "]" changes the state.
        if (inClass) {
            if (point.value == ']') inClass = false;
            out += character;
        } else if (point.value == '[') {
            inClass = true;
            out += character;
        } else if (point.value == '.') {
            out += "[^\\n\\r\u2028\u2029]";
        } else if (point.value == '$') {
            out += "\\z";
        } else {
            out += character;
        }
    }
    return out;
}

text::Regex regex(std::string_view pattern, bool ignoreCase) {
    try {
        return text::Regex(translate(pattern),
                           ignoreCase ? text::RegexOption::caseInsensitive : text::RegexOption::none);
    } catch (const text::RegexError& error) {
        programmingError(error.what());
    }
}

bool isWhitespace(char16_t unit) {
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F ||
           unit == 0x3000 || unit == 0xFEFF;
}

std::string trim(std::string_view text) {
    // Every member of the set is a single UTF-16 unit, so trimming by code points is the same.
    std::size_t start = 0;
    while (start < text.size()) {
        const text::CodePoint point = text::codePointAt(text, start);
        if (!isWhitespacePoint(point.value)) break;
        start += point.length;
    }
    std::size_t end = text.size();
    // Stopping at `start` makes a text of nothing but white space come out empty, since the first
    // loop has then already reached the end.
    while (end > start) {
        const text::CodePoint point = text::codePointBefore(text, end);
        if (!isWhitespacePoint(point.value)) break;
        end = point.offset;
    }
    return std::string(text.substr(start, end - start));
}

// Copies the gap before each match, then the transform's answer, then the tail: "a1b2" with \d and
// a transform giving "#" builds "a", "#", "b", "#". The Match refers to the searched text and to a
// local match, so a transform must not keep it after returning.
std::string replace(std::string_view text, const text::Regex& pattern, bool all,
                    const std::function<std::string(const Match&)>& transform) {
    std::vector<text::RegexMatch> matches;
    if (all) {
        matches = pattern.allMatches(text);
    } else if (auto first = pattern.firstMatch(text)) {
        matches.push_back(std::move(*first));
    }
    if (matches.empty()) return std::string(text);
    std::string out;
    std::size_t at = 0;
    for (const text::RegexMatch& match : matches) {
        out += text.substr(at, match.begin() - at);
        out += transform(Match{text, match});
        at = match.end();
    }
    out += text.substr(at);
    return out;
}

// The type is tested before get<bool>(), which throws for a value that is not a boolean.
bool isJSONFalse(const nlohmann::json* value) { return value && value->is_boolean() && !value->get<bool>(); }

}  // namespace tolvex::JSCompat
