/*
 * Turns an HTML document into text blocks marked as heading or not, into one plain string, or into
 * a list of links. Each of these walks runs its own tokenizer to the end, gathering text tokens in
 * a buffer while tags decide where that text is split or spaced. Text is cleaned only once a piece
 * is complete. The collectors still hold the last piece when the tokens run out, so finish() has
 * to follow the last token; it moves the results out and ends the collector's use.
 */
#include "Books/BookHTML.hpp"

#include <unordered_set>

#include "Books/BookHTMLText.hpp"
#include "Books/BookHTMLTokenizer.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex::BookHTML {

namespace {

// Tags that end a block of text.
bool isBlockTag(const std::string& name) {
    static const std::unordered_set<std::string> tags{
        "p",       "div",    "blockquote", "li",      "ul",     "ol",         "dl",     "dt",      "dd",     "section",
        "article", "header", "footer",     "aside",   "nav",    "main",       "body",   "html",    "table",  "tr",
        "thead",   "tbody",  "tfoot",      "pre",     "figure", "figcaption", "hr",     "h1",      "h2",     "h3",
        "h4",      "h5",     "h6",         "address", "center", "caption",    "hgroup", "details", "summary"};
    return tags.contains(name);
}

// Tags that separate words without ending a block.
bool isSpaceTag(const std::string& name) { return name == "br" || name == "td" || name == "th" || name == "img"; }

bool isHeadingTag(const std::string& name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

bool isHTMLSpace(char byte) { return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' '; }

char asciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// The value after the name that ends at `at`, when "=" follows it.
std::optional<std::string> valueAfterName(std::string_view text, std::size_t at) {
    while (at < text.size() && isHTMLSpace(text[at])) ++at;
    // Without "=" there is no value. This also turns down longer names that merely begin with the
    // wanted one: for "href" in "hreflang=en" the next byte is "l".
    if (at >= text.size() || text[at] != '=') return std::nullopt;
    ++at;
    while (at < text.size() && isHTMLSpace(text[at])) ++at;
    // A name with "=" and nothing behind it has an empty value, which is not the same as none.
    if (at >= text.size()) return std::string();
    std::size_t end = at;
    if (text[at] == '"' || text[at] == '\'') {
        // The search for the closing quote starts after the opening one, so it must run before
        // `at` moves on. A quote that is never closed lets the value run to the end of the text.
        end = std::min(text.find(text[at], at + 1), text.size());
        ++at;
    } else {
        while (end < text.size() && !isHTMLSpace(text[end]) && text[end] != '>') ++end;
    }
    return lossyUtf8(text.substr(at, end - at));
}

// Gathers the blocks of one document.
class BlockCollector {
public:
    void text(std::string_view bytes) {
        // The flag is taken as the first bytes of a block arrive, so it tells where the block
        // began.
        if (buffer_.empty()) heading_ = depth_ > 0;
        buffer_ += bytes;
    }

    void tag(const Token& token) {
        if (isSpaceTag(token.name)) buffer_ += ' ';
        if (!isBlockTag(token.name)) return;
        // Flushed before the depth changes, so the text gathered so far keeps its own flag: at
        // "</h2>" the text is stored as a heading, and only then does the depth drop.
        flush();
        // A self-closing heading tag does not raise the depth, as no closing tag would lower it
        // again.
        if (token.kind == Token::Kind::open && !token.selfClosing && isHeadingTag(token.name)) {
            ++depth_;
            heading_ = true;
            return;
        }
        // A stray closing tag cannot take the depth below 0. Inside "<h1>A<p>B</p></h1>" the depth
        // stays 1, so A and B become two heading blocks.
        if (token.kind == Token::Kind::close && isHeadingTag(token.name) && depth_ > 0) --depth_;
        heading_ = depth_ > 0;
    }

    std::vector<Block> finish() {
        flush();
        return std::move(blocks_);
    }

private:
    void flush() {
        std::string cleaned = cleanText(buffer_);
        buffer_.clear();
        // Text that cleans to nothing makes no block, so empty elements leave no trace.
        if (!cleaned.empty()) blocks_.push_back({std::move(cleaned), heading_});
    }

    std::vector<Block> blocks_;
    std::string buffer_;
    bool heading_ = false;
    // Heading tags open at this point, whatever their level: "</h2>" also closes an "<h1>".
    long depth_ = 0;
};

// Gathers the links of one document.
class LinkCollector {
public:
    void text(std::string_view bytes) {
        if (open_) label_ += bytes;
    }

    void tag(const Token& token, std::string_view attributeText) {
        if (token.name != "a") {
            // A block or space tag does not end the link, it only parts the words of the label:
            // "One<br>Two" gathers as "One Two".
            if (open_ && token.kind == Token::Kind::open && (isBlockTag(token.name) || isSpaceTag(token.name)))
                label_ += ' ';
            return;
        }
        if (token.kind == Token::Kind::close) {
            complete();
            return;
        }
        // A new "a" tag completes a link that was never closed, even when the new tag has no href
        // and opens none itself.
        complete();
        std::string attributes = lossyUtf8(attributeText);
        const std::optional<std::string> href = attribute("href", attributes);
        if (!href) return;
        // `href` is a string of its own, so the attribute text can be moved into the link.
        open_ = Link{decodeEntities(*href), {}, std::move(attributes)};
        if (token.selfClosing) complete();
    }

    std::vector<Link> finish() {
        complete();
        return std::move(links_);
    }

private:
    void complete() {
        if (open_) {
            // The label is known only now, after all text inside the link has passed. A link
            // without text is kept too.
            open_->label = cleanText(label_);
            links_.push_back(*std::move(open_));
            open_.reset();
        }
        label_.clear();
    }

    std::vector<Link> links_;
    std::optional<Link> open_;
    std::string label_;
};

}  // namespace

std::vector<Block> blocks(std::string_view document) {
    BookHTMLTokenizer tokens(document);
    BlockCollector collector;
    while (const auto token = tokens.next()) {
        if (token->kind == Token::Kind::text)
            collector.text(tokens.bytes(token->begin, token->end));
        else
            collector.tag(*token);
    }
    return collector.finish();
}

// Opening and closing tags both add a space, so words of neighbouring blocks do not run together;
// the surplus spaces are left to cleanText.
std::string plainText(std::string_view document) {
    BookHTMLTokenizer tokens(document);
    std::string buffer;
    while (const auto token = tokens.next()) {
        if (token->kind == Token::Kind::text)
            buffer += tokens.bytes(token->begin, token->end);
        else if (isBlockTag(token->name) || isSpaceTag(token->name))
            buffer += ' ';
    }
    return cleanText(buffer);
}

std::vector<Link> links(std::string_view document) {
    BookHTMLTokenizer tokens(document);
    LinkCollector collector;
    while (const auto token = tokens.next()) {
        if (token->kind == Token::Kind::text)
            collector.text(tokens.bytes(token->begin, token->end));
        else
            collector.tag(*token, tokens.bytes(token->begin, token->end));
    }
    return collector.finish();
}

std::optional<std::string> attribute(std::string_view name, std::string_view attributes) {
    const std::string wanted = text::lowercased(name);
    for (std::size_t start = 0; start < attributes.size(); ++start) {
        // A name may start only at the beginning or after whitespace, so the "href" inside
        // "data-href" is passed over.
        if (start > 0 && !isHTMLSpace(attributes[start - 1])) continue;
        if (attributes.size() - start < wanted.size()) break;
        bool same = true;
        for (std::size_t index = 0; same && index < wanted.size(); ++index)
            same = asciiLower(attributes[start + index]) == wanted[index];
        if (!same) continue;
        // A match without a value does not end the search; a later one may still have it.
        if (auto value = valueAfterName(attributes, start + wanted.size())) return value;
    }
    return std::nullopt;
}

}  // namespace tolvex::BookHTML
