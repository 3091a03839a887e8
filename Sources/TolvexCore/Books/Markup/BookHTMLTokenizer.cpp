#include "Books/Markup/BookHTMLTokenizer.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace tolvex::BookHTML {

namespace {

bool isNameByte(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == ':' || byte == '_';
}

// Elements whose whole content is dropped.
bool isSkippedTag(const std::string& name) {
    static const std::unordered_set<std::string> skipped{"head", "script",   "style",    "svg",
                                                         "math", "template", "noscript", "title"};
    return skipped.contains(name);
}

std::uint8_t quoteBit(char quote) { return quote == '"' ? 2 : quote == '\'' ? 4 : 1; }

}  // namespace

std::optional<Token> BookHTMLTokenizer::next() {
    while (i_ < bytes_.size()) {
        const std::size_t at = i_;
        if (bytes_[at] != '<') {
            i_ = std::min(bytes_.find('<', at), bytes_.size());
            return Token{Token::Kind::text, at, i_, {}, false};
        }
        if (at + 1 == bytes_.size()) {
            i_ = bytes_.size();
            return Token{Token::Kind::text, at, i_, {}, false};
        }
        const std::string_view rest = bytes_.substr(at);
        if (rest[1] == '?') {
            i_ = pastFirst("?>", at + 2);
        } else if (rest.starts_with("<!--")) {
            i_ = pastFirst("-->", at + 4);
        } else if (rest.starts_with("<![CDATA[")) {
            const std::size_t close = std::min(bytes_.find("]]>", at + 9), bytes_.size());
            i_ = std::min(close + 3, bytes_.size());
            return Token{Token::Kind::text, at + 9, close, {}, false};
        } else if (rest[1] == '!') {
            i_ = pastDeclaration(at + 2);
        } else if (auto token = tag()) {
            return token;
        }
    }
    return std::nullopt;
}

// The tag at i_; none (i_ moved on) when it is a skipped element.
std::optional<Token> BookHTMLTokenizer::tag() {
    const std::size_t at = i_;
    const bool closing = bytes_[at + 1] == '/';
    const std::size_t nameBegin = at + (closing ? 2 : 1);
    if (nameBegin >= bytes_.size() || !isNameByte(bytes_[nameBegin])) {
        i_ = at + 1;
        return Token{Token::Kind::text, at, at + 1, {}, false};
    }
    const std::size_t nameStop = nameEnd(nameBegin);
    std::string name = normalisedName(nameBegin, nameStop);
    const std::optional<std::size_t> end = tagEnd(nameStop);
    const std::size_t attributesEnd = end.value_or(bytes_.size());
    i_ = end ? *end + 1 : bytes_.size();
    if (closing) return Token{Token::Kind::close, 0, 0, std::move(name), false};
    const bool selfClosing = attributesEnd > nameStop && bytes_[attributesEnd - 1] == '/';
    if (!selfClosing && isSkippedTag(name)) {
        i_ = skipPastClose(name, i_);
        return std::nullopt;
    }
    return Token{Token::Kind::open, nameStop, attributesEnd, std::move(name), selfClosing};
}

std::size_t BookHTMLTokenizer::pastFirst(std::string_view literal, std::size_t from) const {
    const std::size_t found = from > bytes_.size() ? std::string_view::npos : bytes_.find(literal, from);
    return found == std::string_view::npos ? bytes_.size() : found + literal.size();
}

// A declaration ends at its first ">", unless an internal subset ("[ … ]") opens before it: then at the first ">"
// after the subset's "]", so that the subset's own declarations do not end it early.
std::size_t BookHTMLTokenizer::pastDeclaration(std::size_t from) const {
    const std::size_t close = std::min(bytes_.find('>', from), bytes_.size());
    const std::size_t subset = bytes_.substr(from, close - from).find('[');  // never past the first ">"
    if (subset == std::string_view::npos) return pastFirst(">", from);
    return pastFirst(">", pastFirst("]", from + subset + 1));
}

std::size_t BookHTMLTokenizer::nameEnd(std::size_t from) const {
    while (from < bytes_.size() && isNameByte(bytes_[from])) ++from;
    return from;
}

std::string BookHTMLTokenizer::normalisedName(std::size_t begin, std::size_t end) const {
    std::string name(bytes_.substr(begin, end - begin));
    for (char& byte : name)
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The first ">" outside quotes from `from`, else the first ">" at all. A scan that found none is never redone
// over the same bytes in the same quote state, so a run of tags with unbalanced quotes costs linear time.
std::optional<std::size_t> BookHTMLTokenizer::tagEnd(std::size_t from) {
    const QuotedScan scan = quotedScan(from);
    if (scan.found) return scan.stop;
    markDeadEnd(from, scan.stop);
    const std::size_t any = bytes_.find('>', from);
    return any == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(any);
}

// Where a scan from `from` outside quotes meets a ">" outside quotes, else where it stopped: the end, or a
// position and state known to lead nowhere.
BookHTMLTokenizer::QuotedScan BookHTMLTokenizer::quotedScan(std::size_t from) const {
    char quote = 0;
    for (std::size_t at = from; at < bytes_.size(); ++at) {
        if (!deadEnds_.empty() && (deadEnds_[at] & quoteBit(quote)) != 0) return {at, false};
        const char byte = bytes_[at];
        if (quote == 0 && byte == '>') return {at, true};
        if (quote == 0 && (byte == '"' || byte == '\''))
            quote = byte;
        else if (byte == quote)
            quote = 0;
    }
    return {bytes_.size(), false};
}

void BookHTMLTokenizer::markDeadEnd(std::size_t from, std::size_t stop) {
    if (deadEnds_.empty()) deadEnds_.assign(bytes_.size(), 0);
    char quote = 0;
    for (std::size_t at = from; at < stop; ++at) {
        deadEnds_[at] |= quoteBit(quote);
        const char byte = bytes_[at];
        if (quote == 0 && (byte == '"' || byte == '\''))
            quote = byte;
        else if (byte == quote)
            quote = 0;
    }
}

// One past the ">" after the first close tag named `name` from `from`; the end when there is none. Nesting is not
// counted.
std::size_t BookHTMLTokenizer::skipPastClose(const std::string& name, std::size_t from) const {
    std::size_t at = from;
    while (true) {
        const std::size_t close = at >= bytes_.size() ? std::string_view::npos : bytes_.find("</", at);
        if (close == std::string_view::npos) return bytes_.size();
        const std::size_t stop = nameEnd(close + 2);
        if (normalisedName(close + 2, stop) == name) return pastFirst(">", stop);
        at = std::max(stop, close + 2);
    }
}

}  // namespace tolvex::BookHTML
