#pragma once

#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

// Language recognition by CLD2. CLD2 names its three most likely languages with the share of the text it read in
// each (percent); that share over 100 is the probability. Its old codes are given as today's ("iw" → "he",
// "jw" → "jv") and traditional Chinese reads as "zh".
class Cld2LanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> bestHypothesis(std::string_view text,
                                                     const std::vector<std::string>& codes) const override;
    // At most three languages.
    std::vector<LanguageHypothesis> hypotheses(std::string_view text) const override;
};

}  // namespace tolvex
