#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::BookHTML {

// One piece of a document: text (a byte range), an open tag (its name, the byte range of its attribute text up to
// the closing ">" and whether it closes itself) or a close tag. Names are lower-cased without their prefix.
struct Token {
    enum class Kind { text, open, close };
    Kind kind = Kind::text;
    std::size_t begin = 0;  // text: the bytes; open: the attribute text
    std::size_t end = 0;
    std::string name;
    bool selfClosing = false;
};

// A cursor over the UTF-8 bytes of one document; comments, processing instructions, declarations and the content
// of skipped elements (head, script, style, …) yield no token. Each byte is read a bounded number of times.
class BookHTMLTokenizer {
public:
    explicit BookHTMLTokenizer(std::string_view bytes) : bytes_(bytes) {}

    std::optional<Token> next();
    std::string_view bytes(std::size_t begin, std::size_t end) const { return bytes_.substr(begin, end - begin); }

private:
    std::optional<Token> tag();
    std::size_t pastFirst(std::string_view literal, std::size_t from) const;
    std::size_t pastDeclaration(std::size_t from) const;
    std::size_t nameEnd(std::size_t from) const;
    std::string normalisedName(std::size_t begin, std::size_t end) const;
    std::optional<std::size_t> tagEnd(std::size_t from);
    struct QuotedScan {
        std::size_t stop = 0;
        bool found = false;
    };
    QuotedScan quotedScan(std::size_t from) const;
    void markDeadEnd(std::size_t from, std::size_t stop);
    std::size_t skipPastClose(const std::string& name, std::size_t from) const;

    std::string_view bytes_;
    std::size_t i_ = 0;
    // For each position, the quote states (bit 1: outside, 2: in "…", 4: in '…') from which a scan for a ">"
    // outside quotes is known to reach the end without one; a later scan meeting one stops there.
    std::vector<std::uint8_t> deadEnds_;
};

}  // namespace tolvex::BookHTML
