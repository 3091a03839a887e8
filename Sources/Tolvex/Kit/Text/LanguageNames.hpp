#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/DS/DSOption.hpp"

namespace tolvex {

class KitContext;

// The names of languages in the interface language.
namespace LanguageNames {

// The name of a language code in the interface language, its first character upper-cased by that language's rules;
// else the shared data's flag and name for the code, cleaned by plain; else the code itself.
std::string inInterface(std::string_view code, const KitContext& context);
// A language's name as the interface language writes it inside a sentence: lower case in Russian or French,
// capitalised in English or German. A language the locale's data does not name has its table name, lower-cased.
std::string inSentence(std::string_view code, const KitContext& context);
// The text without its leading spaces, flag letters and emoji, and without spaces and tabs at either end.
std::string plain(std::string_view text);

}  // namespace LanguageNames

// A language of a picker: its code, its name in the interface language and its flag.
struct LanguageItem {
    std::string code;
    std::string name;
    std::string flag;

    bool operator==(const LanguageItem&) const = default;
};

// The selectable languages but those whose codes are in `except` (compared exactly), named in the interface language
// and sorted by name in its collation; equal names keep the shared data's order.
std::vector<LanguageItem> languageItems(const KitContext& context, const std::set<std::string>& except);

// The languages of languageItems as picker choices valued by code, after, when `autoTitle` is given, an automatic
// choice "auto" and a separator; `except` never removes the automatic choice.
std::vector<DSOption<std::string>> languageOptions(const KitContext& context,
                                                   const std::optional<std::string>& autoTitle,
                                                   const std::set<std::string>& except);

}  // namespace tolvex
