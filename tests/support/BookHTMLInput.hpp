/*
 * Runs one HTML document through the book markup code and reports the first broken expectation as
 * a string. Small documents are tokenized twice, by the reader's tokenizer and by a slow reference
 * scanner, and both token streams are rendered to text so that a plain string comparison covers
 * kinds, byte ranges, names and self-closing marks. The block and anchor results are then checked,
 * while the other operations are merely run to completion. Token ranges are byte offsets into the
 * document, so both scanners must be given the same bytes.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/Markup/BookHTML.hpp"
#include "Books/Markup/BookHTMLTokenizer.hpp"

namespace tolvex::test {

// The tokens of a document by a plain, quadratic transcription of the scanning rules, to hold the tokenizer's
// faster tag-end search against.
class PlainHTMLTokens {
public:
    // Keeps a view, not a copy: the document must outlive the scanner.
    explicit PlainHTMLTokens(std::string_view bytes) : b_(bytes) {}

    // Each pass of the loop moves the cursor past at least one byte, so scanning ends.
    // Declarations, comments and skipped elements yield no token and go round again; nullopt means
    // the input is used up.
    std::optional<BookHTML::Token> next() {
        using Kind = BookHTML::Token::Kind;
        while (i_ < b_.size()) {
            const std::size_t at = i_;
            if (b_[at] != '<') {
                i_ = std::min(b_.find('<', at), b_.size());
                return BookHTML::Token{Kind::text, at, i_, {}, false};
            }
            // A "<" as the last byte is text; returning here also keeps the reads of rest[1] below
            // in range.
            if (at + 1 == b_.size()) return i_ = b_.size(), BookHTML::Token{Kind::text, at, at + 1, {}, false};
            const std::string_view rest = b_.substr(at);
            if (rest[1] == '?') {
                i_ = past("?>", at + 2);
            } else if (rest.starts_with("<!--")) {
                // Comments and CDATA also begin with "<!", so they must be tested before the
                // general "<!" case.
                i_ = past("-->", at + 4);
            } else if (rest.starts_with("<![CDATA[")) {
                const std::size_t close = std::min(b_.find("]]>", at + 9), b_.size());
                // Without a "]]>", close is the document's size, and the cap keeps the cursor from
                // running three bytes past it.
                i_ = std::min(close + 3, b_.size());
                return BookHTML::Token{Kind::text, at + 9, close, {}, false};
            } else if (rest[1] == '!') {
                // An internal subset ("[ … ]") opening before the first ">" runs to its "]".
                const std::size_t close = std::min(b_.find('>', at + 2), b_.size());
                const std::size_t subset = std::min(b_.find('[', at + 2), b_.size());
                // In <!DOCTYPE a [<!ENTITY b "c">]> the "[" at 12 precedes the first ">" at 27, so
                // the scan goes to the "]" at 28 and ends after the ">" at 29.
                i_ = subset < close ? past(">", past("]", subset + 1)) : past(">", at + 2);
            } else {
                const bool closing = rest[1] == '/';
                const std::size_t begin = at + (closing ? 2 : 1);
                // A "<" with no name after it becomes a one-byte text token, so "a < b" gives
                // three text tokens: "a ", "<" and " b".
                if (begin >= b_.size() || !nameByte(b_[begin]))
                    return i_ = at + 1, BookHTML::Token{Kind::text, at, at + 1, {}, false};
                const std::size_t stop = nameEnd(begin);
                const std::string name = normalised(begin, stop);
                const std::optional<std::size_t> end = tagEnd(stop);
                const std::size_t attributesEnd = end.value_or(b_.size());
                i_ = end ? *end + 1 : b_.size();
                if (closing) return BookHTML::Token{Kind::close, 0, 0, name, false};
                // The range of an open token runs from the end of the name to the ">", and keeps a
                // final slash: <br/> gives 3-4.
                const bool selfClosing = attributesEnd > stop && b_[attributesEnd - 1] == '/';
                const std::vector<std::string> skipped{"head", "script",   "style",    "svg",
                                                       "math", "template", "noscript", "title"};
                if (selfClosing || std::find(skipped.begin(), skipped.end(), name) == skipped.end())
                    return BookHTML::Token{Kind::open, stop, attributesEnd, name, selfClosing};
                // The element's content and its close tag are swallowed whole, so neither produces
                // a token.
                i_ = skipPastClose(name, i_);
            }
        }
        return std::nullopt;
    }

private:
    static bool nameByte(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
               c == '_';
    }
    // The position just after the literal, or the document's size when it is missing, so an
    // unclosed construct consumes the rest.
    std::size_t past(std::string_view literal, std::size_t from) const {
        const std::size_t found = from > b_.size() ? std::string_view::npos : b_.find(literal, from);
        return found == std::string_view::npos ? b_.size() : found + literal.size();
    }
    std::size_t nameEnd(std::size_t at) const {
        while (at < b_.size() && nameByte(b_[at])) ++at;
        return at;
    }
    // Lowercases ASCII letters and drops everything through the last colon: "SVG:Title" becomes
    // "title".
    std::string normalised(std::size_t begin, std::size_t end) const {
        std::string name(b_.substr(begin, end - begin));
        for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const std::size_t colon = name.rfind(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }
    std::optional<std::size_t> tagEnd(std::size_t from) const {
        char quote = 0;
        for (std::size_t at = from; at < b_.size(); ++at) {
            if (quote == 0 && b_[at] == '>') return at;
            if (quote == 0 && (b_[at] == '"' || b_[at] == '\''))
                quote = b_[at];
            else if (b_[at] == quote)
                quote = 0;
        }
        // Reached when a quote never closes or there is no ">": the first ">" counts even inside
        // the quote, so <a title="x> still ends at its ">".
        const std::size_t any = b_.find('>', from);
        return any == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(any);
    }
    // Ends at the first close tag of that name, without counting nested elements; the whole name
    // must match, so </scripted> does not close a script. With no match the rest of the document
    // is skipped.
    std::size_t skipPastClose(const std::string& name, std::size_t at) const {
        while (true) {
            const std::size_t close = at >= b_.size() ? std::string_view::npos : b_.find("</", at);
            if (close == std::string_view::npos) return b_.size();
            const std::size_t stop = nameEnd(close + 2);
            if (normalised(close + 2, stop) == name) return past(">", stop);
            at = std::max(stop, close + 2);
        }
    }

    std::string_view b_;
    std::size_t i_ = 0;
};

// Works with any scanner built from a view whose next() gives an optional token. One line per
// token: <a x> renders as its kind number, then "2-4 a".
template <typename Tokens>
std::string renderedTokens(std::string_view document) {
    Tokens tokens(document);
    std::string out;
    while (const auto token = tokens.next()) {
        out += std::to_string(static_cast<int>(token->kind)) + " " + std::to_string(token->begin) + "-" +
               std::to_string(token->end) + " " + token->name + (token->selfClosing ? "/" : "") + "\n";
    }
    return out;
}

// What is wrong with how markup to text took one document, or empty when nothing is: its tokens must be those of
// the plain rules (for documents up to 4 KiB, the plain rules being quadratic), blocks must have text, and every
// operation must end.
inline std::string bookHTMLInputProblem(std::string_view document) {
    if (document.size() <= 4096 &&
        renderedTokens<BookHTML::BookHTMLTokenizer>(document) != renderedTokens<PlainHTMLTokens>(document))
        return "the tokens differ from the plain rules";
    for (const BookHTML::Block& block : BookHTML::blocks(document))
        if (block.text.empty()) return "an empty block";
    (void)BookHTML::plainText(document);
    (void)BookHTML::links(document);
    (void)BookHTML::contentsLinks(document);
    const BookHTML::AnchoredBlocks anchored = BookHTML::blocks(document, {"a", "id", "x"});
    // An anchor may equal the block count, which places it after the last block.
    for (const auto& [id, block] : anchored.anchors)
        if (block > anchored.blocks.size()) return "an anchor past the blocks";
    (void)BookHTML::attribute("href", document);
    (void)BookHTML::decodeEntities(document);
    return {};
}

}  // namespace tolvex::test
