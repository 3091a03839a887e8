#include "TextEngine/AssistEngine.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "Text/CodePoints.hpp"
#include "Text/Sentences.hpp"
#include "TextEngine/TextAssist.hpp"

namespace tolvex {

namespace {

// Below this many letters no reading of a language is trusted.
constexpr std::size_t leastLetters = 10;
constexpr double sureProbability = 0.7;

std::size_t letterCount(std::string_view text) {
    std::size_t letters = 0;
    text::forEachCodePoint(text, [&](text::CodePoint point) {
        if (u_hasBinaryProperty(static_cast<UChar32>(point.value), UCHAR_ALPHABETIC)) ++letters;
    });
    return letters;
}

std::vector<std::string> codesOf(const AssistEngine::LanguageNames& names) {
    std::vector<std::string> codes;
    for (const auto& [code, name] : names) codes.push_back(code);
    return codes;
}

bool isAmong(const std::optional<std::string>& code, const std::vector<std::string>& codes) {
    return code && std::ranges::find(codes, *code) != codes.end();
}

std::optional<std::string> nameOf(const std::optional<std::string>& code, const AssistEngine::LanguageNames& names) {
    if (!code) return std::nullopt;
    const auto found = names.find(*code);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::optional<std::string> AssistEngine::sureLanguageCode(std::string_view text, const std::vector<std::string>& codes,
                                                          const LanguageRecognizer& recognizer) {
    if (letterCount(text) < leastLetters) return std::nullopt;
    const auto best = recognizer.bestHypothesis(text, codes);
    if (!best || best->probability < sureProbability) return std::nullopt;
    return best->code.substr(0, 2);
}

std::optional<std::string> AssistEngine::sureLanguage(std::string_view text, const LanguageNames& names,
                                                      const LanguageRecognizer& recognizer) {
    return nameOf(sureLanguageCode(text, codesOf(names), recognizer), names);
}

std::optional<std::string> AssistEngine::namedLanguage(std::string_view text, const LanguageNames& names,
                                                       const LanguageRecognizer& recognizer) {
    const std::vector<std::string> codes = codesOf(names);
    auto code = sureLanguageCode(text, codes, recognizer);
    if (!code) code = TextAssist::languageOfScript(text);
    if (!code || !TextAssist::isWritten(text, *code)) return std::nullopt;
    for (const std::string& sentence : text::sentences(text)) {
        const auto sentenceCode = sureLanguageCode(sentence, codes, recognizer);
        if (sentenceCode && *sentenceCode != *code) return std::nullopt;
    }
    return nameOf(code, names);
}

std::string AssistEngine::languageRule(std::string_view text, const LanguageNames& names,
                                       const LanguageRecognizer& recognizer) {
    const auto name = namedLanguage(text, names, recognizer);
    if (!name) return {};
    return "\n- The text is in " + *name + ": the corrected text must be in " + *name + " too" +
           (TextAssist::mixesScripts(text) ? ", and words of other languages in it stay as they are" : "") + ".";
}

std::optional<std::string> AssistEngine::dictationHint(const std::optional<std::string>& spoken,
                                                       const std::optional<std::string>& sure,
                                                       const std::vector<std::string>& codes) {
    return isAmong(spoken, codes) ? spoken : sure;
}

bool AssistEngine::leavesSpokenLanguage(std::string_view text, const std::optional<std::string>& spoken,
                                        const std::vector<std::string>& codes, const LanguageRecognizer& recognizer) {
    if (!isAmong(spoken, codes)) return false;
    const auto sure = sureLanguageCode(text, codes, recognizer);
    return isAmong(sure, codes) && *sure != *spoken;
}

}  // namespace tolvex
