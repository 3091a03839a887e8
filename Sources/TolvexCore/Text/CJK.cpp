#include "Text/CJK.hpp"

#include "Text/CodePoints.hpp"

namespace tolvex::CJK {

bool isCJK(char32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool contains(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const text::CodePoint point = text::codePointAt(text, at);
        if (isCJK(point.value)) return true;
        at += point.length;
    }
    return false;
}

std::string join(const std::vector<std::string>& texts) {
    std::string result;
    for (const std::string& piece : texts) {
        if (piece.empty()) continue;
        if (!result.empty()) {
            const char32_t last = text::codePointBefore(result, result.size()).value;
            const char32_t first = text::codePointAt(piece, 0).value;
            const bool bothCJK = isCJK(last) && isCJK(first);
            if (!bothCJK && !text::isWhitespace(last) && !text::isWhitespace(first)) result += ' ';
        }
        result += piece;
    }
    return result;
}

}  // namespace tolvex::CJK
