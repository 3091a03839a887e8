#include "TypableText.hpp"

#include <algorithm>

#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr std::size_t minimumChunk = 16;
constexpr std::size_t maximumChunk = 64;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The UTF-16 positions where user-perceived characters start, followed by the text's length.
std::vector<std::size_t> characterStarts(const std::u16string& text) {
    const std::string utf8 = text::fromUtf16(text);
    std::vector<std::size_t> starts;
    for (std::size_t byte : text::graphemeBoundaries(utf8)) {
        starts.push_back(text::byteOffsetToUtf16Offset(utf8, byte));
    }
    if (starts.empty() || starts.back() != text.size()) starts.push_back(text.size());
    return starts;
}

}  // namespace

std::u16string typableText(const std::u16string& text) {
    std::u16string result;
    result.reserve(text.size());
    for (char16_t unit : text) {
        if (unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == 0x85) {
            result.push_back(u' ');
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || (unit >= 0xF700 && unit <= 0xF8FF)) {
            continue;
        } else {
            result.push_back(unit);
        }
    }
    return result;
}

std::vector<std::u16string> typingChunks(const std::u16string& text) {
    const auto starts = characterStarts(text);
    std::vector<std::u16string> chunks;
    for (std::size_t at = 0; at < text.size();) {
        // The first character boundary at or after at + min(16, rest).
        const std::size_t wanted = at + std::min(minimumChunk, text.size() - at);
        std::size_t end = *std::lower_bound(starts.begin(), starts.end(), wanted);
        if (end - at > maximumChunk - 1) {
            end = at + maximumChunk;
            if (end < text.size() && isHighSurrogate(text[at + maximumChunk - 1])) end = at + maximumChunk - 1;
        }
        chunks.push_back(text.substr(at, end - at));
        at = end;
    }
    return chunks;
}

}  // namespace tolvex::fieldwatch
