#include "TextEngine/Cld2LanguageRecognizer.hpp"

// CLD2's header uses FILE without including the header that declares it.
#include <cld2/public/compact_lang_det.h>

#include <algorithm>
#include <cstdio>

#include "Text/LossyUtf8.hpp"

namespace tolvex {

namespace {

std::string codeOf(CLD2::Language language) {
    const std::string code = CLD2::LanguageCode(language);
    if (code == "iw") return "he";
    if (code == "jw") return "jv";
    if (code == "zh-Hant") return "zh";
    return code;
}

}  // namespace

const LanguageRecognizer& defaultLanguageRecognizer() {
    static const Cld2LanguageRecognizer recognizer;
    return recognizer;
}

std::optional<LanguageHypothesis> Cld2LanguageRecognizer::bestHypothesis(std::string_view text,
                                                                         const std::vector<std::string>& codes) const {
    for (auto& hypothesis : hypotheses(text))
        if (codes.empty() || std::ranges::find(codes, hypothesis.code) != codes.end()) return std::move(hypothesis);
    return std::nullopt;
}

std::vector<LanguageHypothesis> Cld2LanguageRecognizer::hypotheses(std::string_view text) const {
    // CLD2 reads only well-formed UTF-8.
    const std::string utf8 = lossyUtf8(text);
    CLD2::Language languages[3];
    int percents[3];
    int textBytes = 0;
    bool reliable = false;
    CLD2::ExtDetectLanguageSummary(utf8.data(), static_cast<int>(utf8.size()), true, languages, percents, &textBytes,
                                   &reliable);
    std::vector<LanguageHypothesis> found;
    for (int k = 0; k < 3; ++k)
        if (languages[k] != CLD2::UNKNOWN_LANGUAGE) found.push_back({codeOf(languages[k]), percents[k] / 100.0});
    return found;
}

}  // namespace tolvex
