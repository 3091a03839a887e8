#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

// Reads a text's language for the prompts of the assistant and of the text pages: a language counts only when the
// recogniser is sure (10 letters and a probability of 0.7). Maps go from language code to the name that prompts use.
class TextLanguage {
public:
    using Names = std::map<std::string, std::string>;

    // The two-letter code of the text's language among `codes` (any when empty) when sure; else none.
    static std::optional<std::string> sureCode(std::string_view text, const std::vector<std::string>& codes,
                                               const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    // The name of the sure language among the map's codes.
    static std::optional<std::string> sure(std::string_view text, const Names& names,
                                           const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    // The name of the text's language: the sure one, else the one its main script implies, provided the text is
    // written in it and none of its sentences is surely in another.
    static std::optional<std::string> named(std::string_view text, const Names& names,
                                            const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    // The proofreading prompt's line that keeps the correction in the text's language; empty when it has no name.
    static std::string rule(std::string_view text, const Names& names,
                            const LanguageRecognizer& recognizer = defaultLanguageRecognizer());

    // The codes of the language names, in their order.
    static std::vector<std::string> codesOf(const Names& names);
};

}  // namespace tolvex
