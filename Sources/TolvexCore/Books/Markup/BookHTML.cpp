/*
 * Turns the tokens of a book's HTML into blocks of text, one line of plain text, or links. A
 * collector gets the pieces in document order through text() and tag(), and its finish() completes
 * what is still open and moves the result out. The block collector buffers raw bytes up to the
 * next block tag and cleans them only then; the link collector does the same with the label of the
 * one link that is open. Attributes are searched on demand in the open tag's bytes, since a token
 * holds just their range.
 */
#include "Books/Markup/BookHTML.hpp"

#include <algorithm>
#include <unordered_set>

#include "Books/Markup/BookHTMLText.hpp"
#include "Books/Markup/BookHTMLTokenizer.hpp"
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

// Names arrive lower-cased and without a prefix, so two bytes decide it: "h1" to "h6" pass, while
// "hr" fails on its second byte.
bool isHeadingTag(const std::string& name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

bool isHTMLSpace(char byte) { return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' '; }

char asciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// Elements that never have content, whatever their markers say.
bool isVoidTag(const std::string& name) {
    static const std::unordered_set<std::string> tags{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                      "input", "link", "meta", "param", "source", "track", "wbr"};
    return tags.contains(name);
}

// Whether `word` is among the white-space separated words of an attribute's value, ignoring letter case.
bool hasHTMLWord(const std::optional<std::string>& value, std::string_view word) {
    if (!value) return false;
    const std::string words = text::lowercased(*value);
    // Each round cuts one word and steps over the single byte behind it. In "bodymatter  toc" the
    // second blank gives an empty piece, which equals none of the words asked for here.
    for (std::size_t start = 0; start < words.size();) {
        std::size_t end = start;
        while (end < words.size() && !isHTMLSpace(words[end])) ++end;
        if (std::string_view(words).substr(start, end - start) == word) return true;
        start = end + 1;
    }
    return false;
}

// Whether the bytes hold `part` (lower-case ASCII) in any letter case.
bool holdsASCIIWord(std::string_view bytes, std::string_view part) {
    // Adding to `at`, not subtracting from the unsigned size, keeps the bound right when the bytes
    // are shorter than `part`: the loop then does not run.
    for (std::size_t at = 0; at + part.size() <= bytes.size(); ++at) {
        std::size_t same = 0;
        while (same < part.size() && asciiLower(bytes[at + same]) == part[same]) ++same;
        if (same == part.size()) return true;
    }
    return false;
}

// A page break's marker: its content is the printed page's number, no text of the book.
bool isPageBreakMarker(std::string_view attributes) {
    // Both accepted values contain "pagebreak", so a tag without it is turned down here, before
    // two attribute searches that would copy what they find.
    if (!holdsASCIIWord(attributes, "pagebreak")) return false;
    return hasHTMLWord(attribute("epub:type", attributes), "pagebreak") ||
           hasHTMLWord(attribute("role", attributes), "doc-pagebreak");
}

// The value after the name that ends at `at`, when "=" follows it.
std::optional<std::string> valueAfterName(std::string_view text, std::size_t at) {
    while (at < text.size() && isHTMLSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return std::nullopt;
    ++at;
    while (at < text.size() && isHTMLSpace(text[at])) ++at;
    // An "=" with nothing behind it gives an empty value, as distinct from the none returned when
    // there is no "=".
    if (at >= text.size()) return std::string();
    std::size_t end = at;
    if (text[at] == '"' || text[at] == '\'') {
        // The closing quote is sought before `at` steps past the opening one. In ` id="a1"` the
        // name ends at 3, the quotes stand at 4 and 7, and bytes 5 and 6 are the value. Without a
        // closing quote the value runs to the end of the text.
        end = std::min(text.find(text[at], at + 1), text.size());
        ++at;
    } else {
        while (end < text.size() && !isHTMLSpace(text[end]) && text[end] != '>') ++end;
    }
    return lossyUtf8(text.substr(at, end - at));
}

// Gathers the blocks of one document, and where the elements of the wanted ids begin.
class BlockCollector {
public:
    explicit BlockCollector(const std::unordered_set<std::string>& ids) : ids_(ids) {}

    void text(std::string_view bytes) {
        if (marker_) return;
        if (buffer_.empty()) heading_ = depth_ > 0;
        buffer_ += bytes;
    }

    // The order matters: the flush comes before the anchor is noted, so that an id on a block tag
    // points at the block it opens, and the marker is set last, so that its own boundary and id
    // still count.
    void tag(const Token& token, std::string_view attributeText) {
        if (marker_ && insideMarker(token)) return;
        if (isSpaceTag(token.name)) buffer_ += ' ';
        const bool opens = token.kind == Token::Kind::open;
        if (isBlockTag(token.name)) blockBoundary(token);
        if (!opens) return;
        noteAnchor(attributeText);
        // A void or self-closed marker has no close tag to wait for; if it were remembered, the
        // text after it would be dropped as its content.
        if (!token.selfClosing && !isVoidTag(token.name) && isPageBreakMarker(attributeText))
            marker_ = Marker{token.name, 0};
    }

    AnchoredBlocks finish() {
        flush();
        return {std::move(blocks_), std::move(anchors_)};
    }

private:
    struct Marker {
        std::string name;
        long depth = 0;  // elements of its name open inside it
    };

    // Whether the tag belongs to the page break's marker being skipped; its close, or a block boundary that no
    // page number holds, ends the marker and is read as usual.
    bool insideMarker(const Token& token) {
        // A span marker that is never closed thus ends with its paragraph instead of swallowing
        // the text that follows.
        if (isBlockTag(token.name) && token.name != marker_->name) {
            marker_.reset();
            return false;
        }
        if (token.name != marker_->name) return true;
        if (token.kind == Token::Kind::open) {
            if (!token.selfClosing) ++marker_->depth;
            return true;
        }
        // The count is read before it drops. For a span marker with one span inside, the inner
        // open tag makes it 1, the first close reads 1 and stays inside, and the second reads 0
        // and ends the marker.
        if (marker_->depth-- > 0) return true;
        marker_.reset();
        return false;
    }

    void blockBoundary(const Token& token) {
        // Flushed first, because the buffered text belongs to the block before this tag and must
        // carry the heading mark that held while it was gathered.
        flush();
        if (token.kind == Token::Kind::open && !token.selfClosing && isHeadingTag(token.name)) {
            ++depth_;
            heading_ = true;
            return;
        }
        // Counting, not a plain switch, keeps the text after a div inside an h1 marked as heading.
        // A close of any level lowers the count, and a stray one cannot take it below 0.
        if (token.kind == Token::Kind::close && isHeadingTag(token.name) && depth_ > 0) --depth_;
        heading_ = depth_ > 0;
    }

    // After any flush the tag made: the block its text opens, or the one it continues.
    void noteAnchor(std::string_view attributeText) {
        if (ids_.empty()) return;
        // blocks_.size() is the index the next flushed block will get: after one finished block it
        // is 1, whether the id stands on the tag that opens the second block or amid its text.
        if (const std::optional<std::string> id = attribute("id", attributeText); id && ids_.contains(*id))
            anchors_.try_emplace(*id, blocks_.size());
    }

    void flush() {
        // The pieces between two boundaries are cleaned together, so a word split by inline tags
        // is whole again. A buffer of white space alone adds no block, and the indexes in anchors_
        // stay right.
        std::string cleaned = cleanText(buffer_);
        buffer_.clear();
        if (!cleaned.empty()) blocks_.push_back({std::move(cleaned), heading_});
    }

    // Held by reference: the set must live until finish(), as even the temporary made by
    // blocks(document) does.
    const std::unordered_set<std::string>& ids_;
    std::vector<Block> blocks_;
    std::unordered_map<std::string, std::size_t> anchors_;
    std::string buffer_;
    std::optional<Marker> marker_;
    bool heading_ = false;
    long depth_ = 0;
};

// Where a link stands among a navigation document's nav elements.
enum class NavPlace { unmarked, contents, other };

NavPlace navPlaceOf(std::string_view attributes) {
    const std::optional<std::string> type = attribute("epub:type", attributes);
    if (hasHTMLWord(type, "toc") || hasHTMLWord(attribute("role", attributes), "doc-toc")) return NavPlace::contents;
    // A role other than "doc-toc" without an epub:type leaves the nav unmarked, so its links take
    // the place of a marked nav around it, if there is one.
    return type && !text::lowercased(*type).empty() ? NavPlace::other : NavPlace::unmarked;
}

// Gathers the links of one document, each with the place of the innermost marked nav around it.
class LinkCollector {
public:
    void text(std::string_view bytes) {
        if (open_) label_ += bytes;
    }

    void tag(const Token& token, std::string_view attributeText) {
        if (token.name == "nav") followNav(token, attributeText);
        if (token.name != "a") {
            if (open_ && token.kind == Token::Kind::open && (isBlockTag(token.name) || isSpaceTag(token.name)))
                label_ += ' ';
            return;
        }
        if (token.kind == Token::Kind::close) {
            complete();
            return;
        }
        // Links do not nest: an open tag first completes the link before it, and one without an
        // href then leaves none open, so the text behind it joins no label.
        complete();
        std::string attributes = lossyUtf8(attributeText);
        const std::optional<std::string> href = attribute("href", attributes);
        if (!href) return;
        open_ = Link{decodeEntities(*href), {}, std::move(attributes)};
        // Taken when the link opens, since the nav's close tag may come before the link is
        // completed.
        openPlace_ = currentPlace();
        if (token.selfClosing) complete();
    }

    std::vector<Link> finish() {
        complete();
        return std::move(links_);
    }

    // Complete only after finish(), which may add the place of a last unclosed link; it moves the
    // links out but leaves the places here.
    const std::vector<NavPlace>& places() const { return places_; }

private:
    void followNav(const Token& token, std::string_view attributeText) {
        // Unmarked navs are pushed too, so that each close tag pops one entry; a close with no nav
        // open is ignored.
        if (token.kind == Token::Kind::close && !navs_.empty()) navs_.pop_back();
        if (token.kind == Token::Kind::open && !token.selfClosing) navs_.push_back(navPlaceOf(attributeText));
    }

    NavPlace currentPlace() const {
        // Searched from the innermost nav outwards: an unmarked nav inside the contents still
        // counts as contents, while one marked otherwise hides the contents around it.
        const auto marked =
            std::find_if(navs_.rbegin(), navs_.rend(), [](NavPlace place) { return place != NavPlace::unmarked; });
        return marked == navs_.rend() ? NavPlace::unmarked : *marked;
    }

    // links_ and places_ grow together, so an index means the same link in both; contentsLinks
    // relies on this.
    void complete() {
        if (open_) {
            open_->label = cleanText(label_);
            links_.push_back(*std::move(open_));
            places_.push_back(openPlace_);
            open_.reset();
        }
        label_.clear();
    }

    std::vector<Link> links_;
    std::vector<NavPlace> places_;
    std::vector<NavPlace> navs_;
    std::optional<Link> open_;
    NavPlace openPlace_ = NavPlace::unmarked;
    std::string label_;
};

// Runs one collector over the whole document. A close token's range is 0 to 0, so tag() gets empty
// attribute text for it.
template <typename Collector>
Collector collected(std::string_view document, Collector collector) {
    BookHTMLTokenizer tokens(document);
    while (const auto token = tokens.next()) {
        if (token->kind == Token::Kind::text)
            collector.text(tokens.bytes(token->begin, token->end));
        else
            collector.tag(*token, tokens.bytes(token->begin, token->end));
    }
    return collector;
}

}  // namespace

std::vector<Block> blocks(std::string_view document) { return blocks(document, {}).blocks; }

AnchoredBlocks blocks(std::string_view document, const std::unordered_set<std::string>& ids) {
    return collected(document, BlockCollector(ids)).finish();
}

// No BlockCollector is used, so the number inside a page break's marker stays in this text.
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

std::vector<Link> links(std::string_view document) { return collected(document, LinkCollector()).finish(); }

std::vector<Link> contentsLinks(std::string_view document) {
    LinkCollector collector = collected(document, LinkCollector());
    std::vector<Link> all = collector.finish();
    const std::vector<NavPlace>& places = collector.places();
    // One contents link shuts out the unmarked ones: of the places other, contents, unmarked only
    // the second is kept, and of other, unmarked again the second. When all links lie in navs
    // marked otherwise, the result is empty.
    const NavPlace wanted =
        std::ranges::find(places, NavPlace::contents) != places.end() ? NavPlace::contents : NavPlace::unmarked;
    std::vector<Link> kept;
    for (std::size_t at = 0; at < all.size(); ++at)
        if (places[at] == wanted) kept.push_back(std::move(all[at]));
    return kept;
}

std::optional<std::string> attribute(std::string_view name, std::string_view attributes) {
    // Attribute names are ASCII, compared as the bytes are below: no case mapping of the whole of Unicode.
    std::string wanted(name);
    for (char& byte : wanted) byte = asciiLower(byte);
    for (std::size_t start = 0; start < attributes.size(); ++start) {
        // A name may begin only at the start or after white space, so a search for "id" passes
        // over the end of "xml:id".
        if (start > 0 && !isHTMLSpace(attributes[start - 1])) continue;
        if (attributes.size() - start < wanted.size()) break;
        bool same = true;
        for (std::size_t index = 0; same && index < wanted.size(); ++index)
            same = asciiLower(attributes[start + index]) == wanted[index];
        if (!same) continue;
        // A match that is only the start of a longer name, such as "id" in "idref", has no "="
        // behind it, so the search goes on.
        if (auto value = valueAfterName(attributes, start + wanted.size())) return value;
    }
    return std::nullopt;
}

}  // namespace tolvex::BookHTML
