/*
 * Works out which language a text is in and turns that into a prompt line. sureCode() is the base:
 * it asks the recogniser only when the text has enough letters and accepts only a probable enough
 * answer. sure() just looks that code up in the map of names, while named() adds a fallback by
 * script and then tests the whole text and each sentence before it gives a name. rule() builds its
 * line from named(), so the same doubts leave the prompt unchanged.
 */
#include "TextEngine/TextLanguage.hpp"

#include <unicode/uchar.h>

#include "Text/CodePoints.hpp"
#include "Text/Sentences.hpp"
#include "TextEngine/TextAssist.hpp"

namespace tolvex {

namespace {

// Below this many letters no reading of a language is trusted.
constexpr std::size_t leastLanguageLetters = 10;
constexpr double sureLanguageProbability = 0.7;

std::size_t letterCount(std::string_view text) {
    std::size_t letters = 0;
    text::forEachCodePoint(text, [&](text::CodePoint point) {
        if (u_hasBinaryProperty(static_cast<UChar32>(point.value), UCHAR_ALPHABETIC)) ++letters;
    });
    return letters;
}

std::optional<std::string> nameOf(const std::optional<std::string>& code, const TextLanguage::Names& names) {
    if (!code) return std::nullopt;
    const auto found = names.find(*code);
    // A code the map doesn't list has no name, so a language implied by script alone can still end
    // up as none.
    if (found == names.end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::optional<std::string> TextLanguage::sureCode(std::string_view text, const std::vector<std::string>& codes,
                                                  const LanguageRecognizer& recognizer) {
    // Letters are counted, not bytes or characters: "12:30 OK!" has two and gives none without
    // asking the recogniser.
    if (letterCount(text) < leastLanguageLetters) return std::nullopt;
    const auto best = recognizer.bestHypothesis(text, codes);
    if (!best || best->probability < sureLanguageProbability) return std::nullopt;
    // A longer code such as "pt-BR" becomes "pt", so nameOf() finds a name only under a two-letter
    // key.
    return best->code.substr(0, 2);
}

std::optional<std::string> TextLanguage::sure(std::string_view text, const Names& names,
                                              const LanguageRecognizer& recognizer) {
    return nameOf(sureCode(text, codesOf(names), recognizer), names);
}

std::optional<std::string> TextLanguage::named(std::string_view text, const Names& names,
                                               const LanguageRecognizer& recognizer) {
    const std::vector<std::string> codes = codesOf(names);
    auto code = sureCode(text, codes, recognizer);
    // Helps texts too short for the recogniser: "안녕하세요" has five letters, so there is no sure
    // code, but its script gives "ko".
    if (!code) code = TextAssist::languageOfScript(text);
    if (!code || !TextAssist::isWritten(text, *code)) return std::nullopt;
    // A sentence with no sure code, such as one under ten letters, can't veto the language; one
    // surely in another language does.
    for (const std::string& sentence : text::sentences(text)) {
        const auto sentenceCode = sureCode(sentence, codes, recognizer);
        if (sentenceCode && *sentenceCode != *code) return std::nullopt;
    }
    return nameOf(code, names);
}

std::string TextLanguage::rule(std::string_view text, const Names& names, const LanguageRecognizer& recognizer) {
    const auto name = named(text, names, recognizer);
    if (!name) return {};
    return "\n- The text is in " + *name + ": the corrected text must be in " + *name + " too" +
           (TextAssist::mixesScripts(text) ? ", and words of other languages in it stay as they are" : "") + ".";
}

std::vector<std::string> TextLanguage::codesOf(const Names& names) {
    std::vector<std::string> codes;
    for (const auto& [code, name] : names) codes.push_back(code);
    return codes;
}

}  // namespace tolvex
