#include "PageKit/DetectedSource.hpp"

#include <algorithm>

#include "Localization/Language.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

std::optional<std::string> detectedSource(std::string_view source, const std::vector<Language>& languages,
                                          const LanguageRecognizer& recognizer) {
    const std::string text = text::trimmed(source);
    if (text::graphemeCount(text) < 12) return std::nullopt;
    const auto best = recognizer.bestHypothesis(text, {});
    if (!best) return std::nullopt;
    const std::string code = best->code.substr(0, 2);
    const bool listed = std::any_of(languages.begin(), languages.end(),
                                    [&](const Language& language) { return language.code == code; });
    return listed ? std::optional(code) : std::nullopt;
}

}  // namespace tolvex
