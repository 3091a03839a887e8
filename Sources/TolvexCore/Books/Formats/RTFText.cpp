/*
 * Brings the different line ends to LF in successive passes over the whole text, then doubles each
 * one.
 */
#include "Books/Formats/RTFText.hpp"

namespace tolvex::BookParsers {

namespace {

std::string replacedAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(what, from);
        if (at == std::string_view::npos) {
            result += text.substr(from);
            return result;
        }
        result += text.substr(from, at - from);
        result += with;
        // Resuming past the match keeps inserted text from being searched again, so "\n" can
        // become "\n\n".
        from = at + what.size();
    }
}

}  // namespace

std::string rtfText(std::string_view text) {
    // The pair goes first: replacing a lone CR before it would turn one CR LF into two line ends.
    std::string result = replacedAll(text, "\r\n", "\n");
    result = replacedAll(result, "\r", "\n");
    result = replacedAll(result, "\u2029", "\n");
    result = replacedAll(result, "\u2028", " ");
    return replacedAll(result, "\n", "\n\n");
}

}  // namespace tolvex::BookParsers
