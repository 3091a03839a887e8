#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

std::optional<std::string> detectLanguage(std::string_view text, const LanguageRecognizer& recognizer) {
    constexpr double leastProbability = 0.5;
    const auto best = recognizer.bestHypothesis(text, {});
    if (!best || best->probability < leastProbability) return std::nullopt;
    return best->code.substr(0, 2);
}

}  // namespace tolvex
