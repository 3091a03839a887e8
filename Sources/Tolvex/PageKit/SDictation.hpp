#pragma once

#include <string>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class KitContext;

// How the dictation settings describe the languages that dictation recognises: the main language
// "dictationLanguage" ("auto", missing or not a text: any language) and the extra languages
// "dictationExtraLanguages" (a list of texts, anything else none), those equal to the main one left out.
namespace SDictation {

// "s.di.any" for any language; else the main language's name, with " + " and the number of extra languages when
// there are any.
std::string languagesLabel(const SettingsMap& values, const KitContext& context);

// "s.di.anyDesc" for any language; else "s.di.oneDesc" with the main language, or "s.di.manyDesc" with the main
// language and the extra ones as the interface language lists them; names in lower case by that language's rules.
std::string languagesDesc(const SettingsMap& values, const KitContext& context);

}  // namespace SDictation

}  // namespace tolvex
