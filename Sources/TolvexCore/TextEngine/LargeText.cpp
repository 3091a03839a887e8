#include "TextEngine/LargeText.hpp"

#include <algorithm>

#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::LargeText {

namespace {

constexpr int cloudTranslationTokens = 4000;
constexpr int otherTokens = 1500;
// What a request holds when the caller names no size.
constexpr int defaultTokens = 1200;
constexpr double unitsPerToken = 2.5;

}  // namespace

bool isLarge(std::string_view text) { return text::utf16Length(text) > threshold; }

bool sendsNow(std::string_view text, bool confirmed) { return confirmed || !isLarge(text); }

int chunkTokens(bool translation, bool local) { return translation && !local ? cloudTranslationTokens : otherTokens; }

std::size_t requests(std::string_view text, int maxTokens) {
    const int tokens = maxTokens < 1 ? defaultTokens : maxTokens;
    const auto perRequest = std::max<std::size_t>(1, static_cast<std::size_t>(unitsPerToken * tokens));
    const std::size_t units = text::utf16Length(text);
    return std::max<std::size_t>(1, (units + perRequest - 1) / perRequest);
}

// Read only as far as the limit, whatever the text's length.
std::string preview(std::string_view text, std::size_t limit) {
    const std::size_t end = text::graphemeByteOffset(text, limit);
    if (end == text.size()) return std::string(text);
    return std::string(text.substr(0, end)) + "…";
}

}  // namespace tolvex::LargeText
