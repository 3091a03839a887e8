#include "Books/MarkdownInline.hpp"

#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookParsers {

namespace {

// The first byte `wanted` at or after `from`, remembered: the searches of one scan only move forward, so a run of
// openers without a closer is read once, not once per opener.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, char wanted) : text_(text), wanted_(wanted) {}

    std::size_t at(std::size_t from) {
        if (found_ == std::string_view::npos || found_ < from) {
            if (found_ == std::string_view::npos && searched_) return found_;
            found_ = text_.find(wanted_, from);
            searched_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    char wanted_;
    std::size_t found_ = std::string_view::npos;
    bool searched_ = false;
};

// Replaces what the patterns "!\[[^\]]*\]\([^)]*\)" (an image, dropped) and "\[([^\]]+)\]\([^)]*\)" (a link, kept
// as its text) match, left to right, in linear time: a bracket matches only up to the first "]" after it, which
// must be followed by "(" and, later, a ")".
std::string withoutBracketMarks(std::string_view text, bool image) {
    const std::string_view opener = image ? "![" : "[";
    ForwardFinder closeBracket(text, ']');
    ForwardFinder closeParenthesis(text, ')');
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

}  // namespace

std::string stripMarkdownInline(std::string_view text) {
    static const text::Regex strongMarks("(\\*\\*|__|~~|`)");
    static const text::Regex emphasis("(?<![\\p{L}\\p{N}*_])[*_]([^*_\\n]+?)[*_](?![\\p{L}\\p{N}*_])");
    static const text::Regex listMark("^[-*+]\\s+");
    static const text::Regex quoteMark("^>\\s+");
    std::string stripped = withoutBracketMarks(withoutBracketMarks(text, true), false);
    stripped = strongMarks.replaceAll(stripped, "");
    stripped = emphasis.replaceAll(stripped, "$1");
    stripped = listMark.replaceAll(stripped, "");
    stripped = quoteMark.replaceAll(stripped, "");
    return text::trimmed(stripped);
}

}  // namespace tolvex::BookParsers
