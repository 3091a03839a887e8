#include "PageKit/DetectedSource.hpp"

#include <algorithm>

#include "Localization/Language.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

namespace {

// The recogniser reads at most this much of the text after its leading white space: enough to tell a language, at
// the same cost for any length of text.
constexpr std::size_t sampleBytes = 4096;

std::string_view sampleOf(std::string_view source) {
    std::size_t start = 0;
    while (start < source.size()) {
        const text::CodePoint point = text::codePointAt(source, start);
        if (!text::isWhitespace(point.value)) break;
        start += point.length;
    }
    const std::string_view rest = source.substr(start);
    if (rest.size() <= sampleBytes) return rest;
    std::size_t end = sampleBytes;
    while (end > 0 && (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80) --end;  // back to a scalar's start
    return rest.substr(0, end);
}

}  // namespace

std::optional<std::string> detectedSource(std::string_view source, const std::vector<Language>& languages,
                                          const LanguageRecognizer& recognizer) {
    const std::string text = text::trimmed(sampleOf(source));
    if (text::graphemeCount(text) < 12) return std::nullopt;
    const auto best = recognizer.bestHypothesis(text, {});
    if (!best) return std::nullopt;
    const std::string code = best->code.substr(0, 2);
    const bool listed = std::any_of(languages.begin(), languages.end(),
                                    [&](const Language& language) { return language.code == code; });
    return listed ? std::optional(code) : std::nullopt;
}

}  // namespace tolvex
