/*
 * Judges a book's XML prolog before a parser sees it, and rewrites documents in a few single-byte
 * code pages as UTF-8. PrologScan keeps one position, at_, that moves forward over whole
 * constructs until something settles the answer. The scan is pessimistic: whatever is cut off or
 * unterminated counts as declaring entities. The recoding is lenient: at each obstacle it hands
 * back the document as it was.
 */
#include "Books/Formats/BookXMLInput.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "Books/BookTextDecoding.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Regex.hpp"

namespace tolvex::BookParsers {

namespace {

constexpr std::size_t entityScanWindow = 1'048'576;
constexpr std::size_t declarationWindow = 200;

// The prolog of a document, walked from its start: at every step the scan either answers or moves past one
// construct.
class PrologScan {
public:
    PrologScan(std::string_view bytes, bool truncated) : bytes_(bytes), truncated_(truncated) {}

    bool declaresEntities() {
        while (true) {
            const std::size_t open = bytes_.find('<', at_);
            // With no further "<" a complete document declares nothing, but in a cut window the
            // declaration may still lie beyond the cut, so the answer is yes.
            if (open == std::string_view::npos) return truncated_;
            at_ = open;
            std::optional<bool> answer;
            if (startsWith("<?"))
                answer = skipPast(2, "?>");
            else if (startsWith("<!--"))
                answer = skipPast(4, "-->");
            else if (startsWith("<!DOCTYPE") || startsWith("<!doctype"))
                answer = skipDocumentType();
            else
                return false;
            if (answer) return *answer;
            if (at_ == bytes_.size()) return truncated_;
        }
    }

private:
    bool startsWith(std::string_view text) const { return bytes_.substr(at_).starts_with(text); }

    // Moves past the first `end` found `offset` bytes on; a construct that never ends answers true.
    std::optional<bool> skipPast(std::size_t offset, std::string_view end) {
        const std::size_t found = bytes_.find(end, at_ + offset);
        if (found == std::string_view::npos) return true;
        at_ = found + end.size();
        return std::nullopt;
    }

    // Both accepted spellings of the opening are 9 bytes long. depth counts square brackets, so in
    // <!DOCTYPE a [<!ELEMENT a ANY>]> the first ">" is met at depth 1 and passed, and the last
    // one, at depth 0, ends the declaration.
    std::optional<bool> skipDocumentType() {
        at_ += 9;
        long depth = 0;
        while (at_ < bytes_.size()) {
            const char byte = bytes_[at_];
            // Literals go first, so a bracket, ">" or "<!ENTITY" inside quotes changes nothing.
            // skipPast yields only none or true, so a filled result here means the literal never
            // closed.
            if (byte == '"' || byte == '\'') {
                if (skipPast(1, std::string_view(&bytes_[at_], 1))) return true;
                continue;
            }
            if (depth > 0 && startsWith("<!ENTITY")) return true;
            // Stepping over a comment from its "<" keeps an apostrophe in it, as in "don't", from
            // opening a literal.
            if (startsWith("<!--")) {
                if (skipPast(4, "-->")) return true;
                continue;
            }
            if (startsWith("<?")) {
                if (skipPast(2, "?>")) return true;
                continue;
            }
            if (byte == '[') ++depth;
            if (byte == ']') --depth;
            ++at_;
            if (byte == '>' && depth <= 0) return std::nullopt;
        }
        return true;
    }

    std::string_view bytes_;
    bool truncated_;
    std::size_t at_ = 0;
};

// The ICU converter for the code page a declaration names, or none.
const char* declaredCodePage(const std::string& declaration) {
    // The names are lower case, so the declaration must be lower-cased before it comes here.
    // iso-8859-1 is read as windows-1252, which differs only in giving printable characters to
    // most of 0x80 to 0x9F.
    static constexpr std::array<std::pair<std::string_view, const char*>, 5> names{{
        {"windows-1251", "windows-1251"},
        {"cp1251", "windows-1251"},
        {"koi8-r", "KOI8-R"},
        {"windows-1252", "windows-1252"},
        {"iso-8859-1", "windows-1252"},
    }};
    for (const auto& [name, codePage] : names)
        if (declaration.find(name) != std::string::npos) return codePage;
    return nullptr;
}

}  // namespace

bool declaresEntities(std::string_view document) {
    // Measured on the raw bytes, before any decoding changes the length of the window.
    const bool truncated = document.size() > entityScanWindow;
    const std::string_view window = document.substr(0, entityScanWindow);
    if (const auto wide = wideText(window)) return PrologScan(*wide, truncated).declaresEntities();
    return PrologScan(window, truncated).declaresEntities();
}

std::string xmlAsUTF8(std::string_view document) {
    const std::string head = lossyUtf8(document.substr(0, declarationWindow));
    const std::size_t headEnd = head.find("?>");
    if (headEnd == std::string::npos) return std::string(document);
    const char* codePage = declaredCodePage(text::lowercased(std::string_view(head).substr(0, headEnd)));
    if (codePage == nullptr) return std::string(document);
    std::optional<std::string> decoded = codePageText(document, codePage);
    if (!decoded) return std::string(document);
    // Searched again because the offset in the lossily decoded head need not match the one in the
    // decoded text.
    const std::size_t end = decoded->find("?>");
    if (end == std::string::npos) return std::string(document);
    static const text::Regex encoding(R"(encoding\s*=\s*["'][^"']*["'])", text::RegexOption::caseInsensitive);
    // Only the declaration goes through the replacement, so the same words in the body stay.
    // Keeping the old encoding name would make a parser decode the UTF-8 text a second time.
    return encoding.replaceAll(std::string_view(*decoded).substr(0, end), R"(encoding="utf-8")") + decoded->substr(end);
}

std::string localName(std::string_view name) {
    std::string_view last = name;
    // Empty pieces never replace last: "dc:Title" gives "dc", then "Title", while "a:" keeps "a".
    // A missing colon becomes the name's size, which lets the loop take the final piece and then
    // end.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t colon = std::min(name.find(':', start), name.size());
        if (colon > start) last = name.substr(start, colon - start);
        start = colon + 1;
    }
    return text::lowercased(last);
}

}  // namespace tolvex::BookParsers
