#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

// The assistant's reading of a text's language: a language counts only when the recogniser is sure (10 letters and
// a probability of 0.7). Maps go from language code to the name that prompts use. Any thread may call them.
class AssistEngine {
public:
    using LanguageNames = std::map<std::string, std::string>;

    // The two-letter code of the text's language among `codes` (any when empty) when sure; else none.
    static std::optional<std::string> sureLanguageCode(std::string_view text, const std::vector<std::string>& codes,
                                                       const LanguageRecognizer& recognizer =
                                                           defaultLanguageRecognizer());

    // The name of the sure language among the map's codes.
    static std::optional<std::string> sureLanguage(std::string_view text, const LanguageNames& names,
                                                   const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    // The name of the text's language: the sure one, else the one its main script implies, provided the text is
    // written in it and none of its sentences is surely in another.
    static std::optional<std::string> namedLanguage(std::string_view text, const LanguageNames& names,
                                                    const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    // The proofreading prompt's line that keeps the correction in the text's language; empty when it has no name.
    static std::string languageRule(std::string_view text, const LanguageNames& names,
                                    const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    // The language to tell the recogniser of dictation: the spoken one when it is among the codes, else the sure one.
    static std::optional<std::string> dictationHint(const std::optional<std::string>& spoken,
                                                    const std::optional<std::string>& sure,
                                                    const std::vector<std::string>& codes);

    // Whether the text is surely in another of the codes than the spoken one.
    static bool leavesSpokenLanguage(std::string_view text, const std::optional<std::string>& spoken,
                                     const std::vector<std::string>& codes,
                                     const LanguageRecognizer& recognizer = defaultLanguageRecognizer());
};

}  // namespace tolvex
