#include "Books/Markup/MarkdownInline.hpp"

#include "Books/Markup/BookHTML.hpp"
#include "Books/Markup/ForwardFinder.hpp"
#include "Books/Markup/MarkdownLine.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t longestReferenceLabel = 999;

// Replaces what the patterns "!\[[^\]]*\]\([^)]*\)" (an image, dropped) and "\[([^\]]+)\]\([^)]*\)" (a link, kept
// as its text) match, left to right, in linear time: a bracket matches only up to the first "]" after it, which
// must be followed by "(" and, later, a ")".
std::string withoutBracketMarks(std::string_view text, bool image) {
    const std::string_view opener = image ? "![" : "[";
    ForwardFinder closeBracket(text, "]");
    ForwardFinder closeParenthesis(text, ")");
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find(opener); at != std::string_view::npos; at = text.find(opener, at)) {
        const std::size_t label = at + opener.size();
        const std::size_t close = closeBracket.at(label);
        if (close == std::string_view::npos) break;
        const bool labelFits = image || close > label;
        const std::size_t end = labelFits && close + 1 < text.size() && text[close + 1] == '('
                                    ? closeParenthesis.at(close + 2)
                                    : std::string_view::npos;
        if (end == std::string_view::npos) {
            ++at;
            continue;
        }
        result.append(text.substr(copied, at - copied));
        if (!image) result.append(text.substr(label, close - label));
        copied = at = end + 1;
    }
    result.append(text.substr(copied));
    return result;
}

// Drops every link without text ("[](address)"), as a badge's link is once its image is gone.
std::string withoutEmptyLinks(std::string_view text) {
    std::string result;
    ForwardFinder closer(text, ")");
    std::size_t copied = 0;
    for (std::size_t at = text.find("[]("); at != std::string_view::npos; at = text.find("[](", copied)) {
        const std::size_t close = closer.at(at + 3);
        if (close == std::string_view::npos) break;
        result.append(text.substr(copied, at - copied));
        copied = close + 1;
    }
    result.append(text.substr(copied));
    return result;
}

// Drops every "<!--" up to the next "-->"; an opener that nothing closes stays as text.
std::string withoutComments(std::string_view text) {
    std::string result;
    ForwardFinder closer(text, "-->");
    std::size_t copied = 0;
    for (std::size_t at = text.find("<!--"); at != std::string_view::npos; at = text.find("<!--", copied)) {
        const std::size_t close = closer.at(at + 4);
        if (close == std::string_view::npos) break;
        result.append(text.substr(copied, at - copied));
        copied = close + 3;
    }
    result.append(text.substr(copied));
    return result;
}

// One bracketed label ending at the first "]" after `open`, with no "[" inside: so each "]" closes at most one
// candidate and the labels looked up never overlap.
struct BracketScan {
    explicit BracketScan(std::string_view text) : text(text), close(text, "]"), open(text, "[") {}

    // The end (the "]") of the label opened at `at`, or npos.
    std::size_t labelEnd(std::size_t at) {
        const std::size_t end = close.at(at + 1);
        if (end == std::string_view::npos || open.at(at + 1) < end || end - at - 1 > longestReferenceLabel)
            return std::string_view::npos;
        return end;
    }

    std::string_view text;
    ForwardFinder close;
    ForwardFinder open;
};

// "[text][label]", "[label][]" and "[label]" with a defined label as their text, or, in the pass over `images`
// ("!" first), gone; images go first, so that a link around an image's reference (a badge) is read whole.
std::string withoutReferences(std::string_view text, const std::unordered_set<std::string>& labels, bool images) {
    if (labels.empty()) return std::string(text);
    BracketScan brackets(text);
    std::string result;
    std::size_t copied = 0;
    for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
        const bool image = at > copied && text[at - 1] == '!';
        const std::size_t close = image == images ? brackets.labelEnd(at) : std::string_view::npos;
        if (close == std::string_view::npos) continue;
        std::string_view label = text.substr(at + 1, close - at - 1);
        std::size_t end = close + 1;
        if (end < text.size() && text[end] == '[') {
            const std::size_t referenceEnd = brackets.labelEnd(end);
            if (referenceEnd == std::string_view::npos) continue;
            if (referenceEnd > end + 1) label = text.substr(end + 1, referenceEnd - end - 1);
            end = referenceEnd + 1;
        }
        if (label.empty() || !labels.contains(MarkdownLine::normalisedLabel(label))) continue;
        result.append(text.substr(copied, at - copied - (image ? 1 : 0)));
        if (!image) result.append(text.substr(at + 1, close - at - 1));
        copied = end;
        at = end - 1;
    }
    result.append(text.substr(copied));
    return result;
}

// A backslash before ASCII punctuation makes it a plain character: while the marks are read, each such character
// stands as a code point of a private-use plane (U+F0000 plus the character), which no mark pattern matches.
constexpr unsigned char escapeLead = 0xF3;
constexpr unsigned char escapeSecond = 0xB0;

bool isAsciiPunctuation(char character) {
    return (character >= '!' && character <= '/') || (character >= ':' && character <= '@') ||
           (character >= '[' && character <= '`') || (character >= '{' && character <= '~');
}

std::string withEscapesHidden(std::string_view text) {
    std::string hidden;
    hidden.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size() && isAsciiPunctuation(text[at + 1])) {
            const auto character = static_cast<unsigned char>(text[++at]);
            hidden += static_cast<char>(escapeLead);
            hidden += static_cast<char>(escapeSecond);
            hidden += static_cast<char>(0x80 | (character >> 6));
            hidden += static_cast<char>(0x80 | (character & 0x3F));
        } else {
            hidden += text[at];
        }
    }
    return hidden;
}

std::string withEscapesShown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
        if (byte(0) == escapeLead && at + 3 < text.size() && byte(1) == escapeSecond && (byte(2) & 0xFE) == 0x80) {
            shown += static_cast<char>(((byte(2) & 0x01) << 6) | (byte(3) & 0x3F));
            at += 3;
        } else {
            shown += text[at];
        }
    }
    return shown;
}

std::string withoutLinks(std::string_view text) { return withoutBracketMarks(withoutBracketMarks(text, true), false); }

// Strong, strike, code and emphasis marks, then the list or quote mark at the very start; trimmed.
std::string withoutMarks(std::string_view text) {
    static const text::Regex strongMarks("(\\*\\*|__|~~|`)");
    static const text::Regex emphasis("(?<![\\p{L}\\p{N}*_])[*_]([^*_\\n]+?)[*_](?![\\p{L}\\p{N}*_])");
    static const text::Regex listMark("^[-*+]\\s+");
    static const text::Regex quoteMark("^>\\s+");
    // Each pattern runs only where its mark occurs: most paragraphs have none, and a pattern search costs far more.
    std::string stripped(text);
    if (stripped.find_first_of("*_~`") != std::string::npos) {
        stripped = strongMarks.replaceAll(stripped, "");
        stripped = emphasis.replaceAll(stripped, "$1");
    }
    if (stripped.find_first_of("-*+") != std::string::npos) stripped = listMark.replaceAll(stripped, "");
    if (stripped.find('>') != std::string::npos) stripped = quoteMark.replaceAll(stripped, "");
    return text::trimmed(stripped);
}

}  // namespace

std::string stripMarkdownInline(std::string_view text) { return withoutMarks(withoutLinks(text)); }

std::string stripMarkdownInline(std::string_view text, const std::unordered_set<std::string>& labels) {
    static const text::Regex autolink("<([A-Za-z][A-Za-z0-9+.-]{1,31}:[^\\s<>]*|[^\\s<>@]+@[^\\s<>@]+)>");
    // The tags of HTML that documents embed for layout, by name, so that a word in angle brackets ("vector<int>")
    // stays; a line break reads as a space.
    static const text::Regex lineBreak("<br\\s*/?>", text::RegexOption::caseInsensitive);
    static const text::Regex layoutTag(
        "</?(?:a|abbr|b|big|blockquote|center|code|dd|del|details|div|dl|dt|em|figcaption|figure|font|h[1-6]|hr|i|img|"
        "ins|kbd|li|mark|ol|p|picture|pre|q|s|samp|small|source|span|strike|strong|sub|summary|sup|table|tbody|td|"
        "tfoot|th|thead|tr|tt|u|ul|var|video)(?:\\s[^<>]*)?/?>",
        text::RegexOption::caseInsensitive);
    const std::string uncommented = withoutComments(withEscapesHidden(text));
    // Links with their address first, so that a defined label followed by an address is read as that link.
    const std::string inlineLinked = withoutLinks(uncommented);
    const std::string unreferenced = withoutReferences(withoutReferences(inlineLinked, labels, true), labels, false);
    std::string linked = withoutEmptyLinks(unreferenced);
    if (linked.find('<') != std::string::npos)
        linked = layoutTag.replaceAll(lineBreak.replaceAll(autolink.replaceAll(linked, "$1"), " "), "");
    return withEscapesShown(BookHTML::decodeEntities(withoutMarks(linked)));
}

}  // namespace tolvex::BookParsers
