#pragma once

#include <string>
#include <vector>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class SettingsDraft;

// The languages dictation listens for, as the settings pages change them: the main language
// "dictationLanguage" and the extra languages "dictationExtraLanguages". Every change goes through the draft.
namespace DictationLanguages {

// The stored extra languages; none when the value is not a list of texts.
std::vector<std::string> extras(const SettingsMap& values);

// Makes `code` the main language and drops it from the extra languages, which are stored again even when nothing
// was dropped (an empty list when there were none).
void setMain(SettingsDraft& draft, const std::string& code);

// Removes every entry of `code` from the extra languages when it is one; else adds it, at the front with
// `newestFirst` and at the end otherwise.
void toggleExtra(SettingsDraft& draft, const std::string& code, bool newestFirst);

}  // namespace DictationLanguages

}  // namespace tolvex
