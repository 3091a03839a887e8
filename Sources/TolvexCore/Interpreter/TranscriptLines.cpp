#include "Interpreter/TranscriptLines.hpp"

#include <unicode/uchar.h>

#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::Interpreter {

namespace {

// One user-perceived character and the Unicode rules for its case: a single scalar answers by its
// own property; a longer character is cased when a case mapping changes it, and then uppercase
// when upper-casing leaves it unchanged (lowercase likewise).
struct Character {
    std::string_view text;

    char32_t first() const { return text::codePointAt(text, 0).value; }
    bool single() const { return text::codePointAt(text, 0).length == text.size(); }
    bool isLetter() const { return text::isLetter(first()); }
    bool isNumber() const { return text::isNumber(first()); }
    bool isWhitespace() const { return text::isWhitespace(first()); }

    bool isCased() const {
        if (single() && u_hasBinaryProperty(static_cast<UChar32>(first()), UCHAR_CASED)) return true;
        return text::uppercased(text) != text || text::lowercased(text) != text;
    }
    bool isUppercase() const {
        if (single() && u_hasBinaryProperty(static_cast<UChar32>(first()), UCHAR_UPPERCASE)) return true;
        return text::uppercased(text) == text && isCased();
    }
    bool isLowercase() const {
        if (single() && u_hasBinaryProperty(static_cast<UChar32>(first()), UCHAR_LOWERCASE)) return true;
        return text::lowercased(text) == text && isCased();
    }
};

std::vector<Character> characters(std::string_view text) {
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(text);
    std::vector<Character> result;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        result.push_back({text.substr(bounds[i], bounds[i + 1] - bounds[i])});
    }
    return result;
}

std::optional<Character> firstCharacter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return Character{text.substr(0, text::graphemeByteOffset(text, 1))};
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool continuesPrevious(std::string_view source, std::optional<bool> joins) {
    if (joins == true) return true;
    const std::string trimmed = JSCompat::trim(source);
    const std::vector<Character> chars = characters(trimmed);
    if (chars.empty() || !chars.front().isLetter() || !chars.front().isLowercase()) return false;
    for (const Character& c : chars) {
        if (c.isWhitespace()) break;
        if (c.isUppercase()) return false;
    }
    return true;
}

std::vector<std::string> linePieces(const std::vector<std::string>& texts) {
    std::vector<std::string> pieces;
    for (const std::string& text : texts) pieces.push_back(JSCompat::trim(text));
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        std::string& piece = pieces[i];
        if (endsWith(piece, "..") || endsWith(piece, "…")) continue;
        const std::optional<Character> next = firstCharacter(pieces[i + 1]);
        if (next && next->isUppercase()) continue;
        if (endsWith(piece, ".")) {
            piece.pop_back();
        } else if (endsWith(piece, "。")) {
            piece.resize(piece.size() - std::string_view("。").size());
        }
    }
    return pieces;
}

std::string lineText(const std::vector<std::string>& texts, bool closed) {
    std::string line;
    for (const std::string& piece : linePieces(texts)) {
        if (piece.empty()) continue;
        if (line.empty()) {
            line = piece;
        } else if (piece.front() == ',' || piece.front() == ';' || piece.front() == ':') {
            line += piece;
        } else {
            line = CJK::join({line, piece});
        }
    }
    if (!closed || line.empty()) return line;
    const std::size_t lastStart = text::graphemeByteOffset(line, text::graphemeCount(line) - 1);
    const Character last{std::string_view(line).substr(lastStart)};
    if (last.isLetter() || last.isNumber()) line += CJK::isCJK(last.first()) ? "。" : ".";
    return line;
}

}  // namespace tolvex::Interpreter
