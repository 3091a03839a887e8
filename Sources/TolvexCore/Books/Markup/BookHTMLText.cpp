/*
 * Turns raw document bytes into clean text in three steps: invalid UTF-8 is replaced, character
 * references are decoded and white space is folded. decodeEntities also serves alone, as for the
 * href of a link, while cleanText runs it on the repaired bytes. The text is walked by
 * user-perceived characters, held as views into a string that must stay alive and unchanged
 * meanwhile. A reference that cannot be decoded stays in the text as written.
 */
#include "Books/Markup/BookHTMLText.hpp"

#include <unicode/utf8.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Books/Markup/BookHTML.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex::BookHTML {

namespace {

// Counted in characters between "&" and ";". It bounds the scan behind each "&", so a text with
// many of them and no ";" is not read to its end every time.
constexpr std::size_t longestEntityBody = 12;

const std::unordered_map<std::string_view, std::string_view>& namedEntities() {
    // Names are matched with their letter case, as "prime" and "Prime" are different signs.
    static const std::unordered_map<std::string_view, std::string_view> named{
        {"nbsp", " "},  {"amp", "&"},   {"lt", "<"},     {"gt", ">"},     {"quot", "\""}, {"apos", "'"},
        {"mdash", "—"}, {"ndash", "–"}, {"hellip", "…"}, {"laquo", "«"},  {"raquo", "»"}, {"lsquo", "‘"},
        {"rsquo", "’"}, {"ldquo", "“"}, {"rdquo", "”"},  {"bdquo", "„"},  {"sbquo", "‚"}, {"shy", ""},
        {"zwnj", ""},   {"zwj", ""},    {"thinsp", " "}, {"ensp", " "},   {"emsp", " "},  {"copy", "©"},
        {"reg", "®"},   {"trade", "™"}, {"deg", "°"},    {"middot", "·"}, {"bull", "•"},  {"times", "×"},
        {"minus", "−"}, {"prime", "′"}, {"Prime", "″"},  {"sect", "§"},   {"para", "¶"},  {"euro", "€"},
    };
    return named;
}

std::string utf8Of(char32_t scalar) {
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    // The macro checks nothing, so the caller must pass a valid scalar value; decodeEntityBody
    // refuses surrogates and values from 0x110000 up before it calls this.
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(scalar));
    return std::string(bytes, static_cast<std::size_t>(length));
}

// "#65", "#x41", "#X41" (a "+" may lead the digits) or a known name; none for anything else.
std::optional<std::string> decodeEntityBody(std::string_view body) {
    if (!body.starts_with('#')) {
        const auto found = namedEntities().find(body);
        if (found == namedEntities().end()) return std::nullopt;
        return std::string(found->second);
    }
    std::string_view digits = body.substr(1);
    int radix = 10;
    if (digits.starts_with('x') || digits.starts_with('X')) {
        radix = 16;
        digits.remove_prefix(1);
    }
    // from_chars accepts no leading "+" itself.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
    // All digits must be used up: "#65a" stops at the "a", and a number too large for 32 bits
    // reports an error, so both give none.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value >= 0x110000) return std::nullopt;
    return utf8Of(static_cast<char32_t>(value));
}

// The user-perceived characters of a text.
std::vector<std::string_view> graphemesOf(std::string_view text) {
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(text);
    std::vector<std::string_view> out;
    out.reserve(bounds.size());
    for (std::size_t index = 0; index + 1 < bounds.size(); ++index)
        out.push_back(text.substr(bounds[index], bounds[index + 1] - bounds[index]));
    return out;
}

bool isWhiteCharacter(std::string_view character) { return text::isWhitespace(text::codePointAt(character, 0).value); }

}  // namespace

std::string decodeEntities(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    const std::vector<std::string_view> chars = graphemesOf(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < chars.size();) {
        if (chars[at] != "&") {
            out += chars[at++];
            continue;
        }
        std::size_t stop = at + 1;
        while (stop < chars.size() && chars[stop] != ";" && chars[stop] != "&" && !isWhiteCharacter(chars[stop]) &&
               stop - at - 1 < longestEntityBody)
            ++stop;
        if (stop < chars.size() && chars[stop] == ";") {
            const std::size_t bodyBegin = static_cast<std::size_t>(chars[at + 1].data() - text.data());
            const std::size_t bodyEnd = static_cast<std::size_t>(chars[stop].data() - text.data());
            // In "&amp;lt;" the first ";" is character 4, "amp" becomes "&" and the reading goes
            // on at 5. The output is "&lt;", which is not decoded a second time.
            if (auto value = decodeEntityBody(text.substr(bodyBegin, bodyEnd - bodyBegin))) {
                out += *value;
                at = stop + 1;
                continue;
            }
        }
        // Only the "&" itself is passed, so the characters scanned behind it are still read in
        // their turn.
        out += '&';
        ++at;
    }
    return out;
}

std::string cleanText(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Decoding comes before folding, so white space written as a reference, such as "&#32;", is
    // folded too.
    const std::string decoded = decodeEntities(lossyUtf8(bytes));
    std::string out;
    out.reserve(decoded.size());
    bool dropped = false;
    for (const std::string_view character : graphemesOf(decoded)) {
        if (isWhiteCharacter(character)) {
            dropped = true;
            continue;
        }
        // The space is owed until another character comes: at the start `out` is still empty and
        // at the end nothing follows, so neither end gets one.
        if (dropped && !out.empty()) out += ' ';
        dropped = false;
        out += character;
    }
    return out;
}

}  // namespace tolvex::BookHTML
