#include "TextEngine/LanguageRecognizer.hpp"

#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

std::optional<std::string> detectLanguage(std::string_view text, const LanguageRecognizer& recognizer) {
    constexpr double leastProbability = 0.5;
    const auto best = recognizer.bestHypothesis(text, {});
    if (!best || best->probability < leastProbability) return std::nullopt;
    return best->code.substr(0, 2);
}

std::ostream& operator<<(std::ostream& out, const LanguageHypothesis& languageHypothesis) {
    return FieldPrinter(out)("code", languageHypothesis.code)("probability", languageHypothesis.probability).done();
}

}  // namespace tolvex
