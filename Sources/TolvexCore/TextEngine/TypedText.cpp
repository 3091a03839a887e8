/*
 * Filters control characters out of text about to be typed or pasted. Both functions pass a rule
 * to filtered(), which visits the text one code point at a time and keeps, replaces or drops each.
 * Typing is the stricter case: it also changes tabs and next-line characters and drops a further
 * range that pasting keeps.
 */
#include "TextEngine/TypedText.hpp"

#include <optional>

#include "Text/CodePoints.hpp"

namespace tolvex::TypedText {

namespace {

constexpr char32_t tab = 0x09;
constexpr char32_t lineFeed = 0x0A;
constexpr char32_t carriageReturn = 0x0D;
constexpr char32_t nextLine = 0x85;

// Tab, line feed, carriage return and next line (U+0085) fall in these ranges too, so both rules
// must deal with them before calling this.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Each code point as `keep` maps it; a code point mapped to nothing drops out.
template <class Keep>
std::string filtered(std::string_view text, Keep keep) {
    std::string kept;
    text::forEachCodePoint(text, [&](const text::CodePoint& point) {
        const std::optional<char32_t> mapped = keep(point.value);
        // An unchanged code point is copied as its original bytes, so multi-byte characters need
        // no encoding again. A replacement is written as a single char, so a rule may map only to
        // ASCII.
        if (mapped == point.value)
            kept.append(text.substr(point.offset, point.length));
        else if (mapped)
            kept.push_back(static_cast<char>(*mapped));  // replacements are ASCII
    });
    return kept;
}

}  // namespace

std::string forKeystrokes(std::string_view text) {
    return filtered(text, [](char32_t c) -> std::optional<char32_t> {
        // "a", tab, "b" is typed as "a b".
        if (c == tab) return U' ';
        if (c == nextLine) return lineFeed;
        if (c == lineFeed || c == carriageReturn) return c;
        // Code points from U+F700 to U+F8FF are dropped only here; forPaste() lets them through.
        if (isControl(c) || (c >= 0xF700 && c <= 0xF8FF)) return std::nullopt;
        return c;
    });
}

std::string forPaste(std::string_view text) {
    return filtered(text, [](char32_t c) -> std::optional<char32_t> {
        if (c == tab || c == lineFeed || c == carriageReturn || c == nextLine) return c;
        if (isControl(c)) return std::nullopt;
        return c;
    });
}

}  // namespace tolvex::TypedText
