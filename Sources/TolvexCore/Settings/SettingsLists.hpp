#pragma once

#include "Settings/SettingsKeys.hpp"

namespace tolvex {

// The stored lists of texts, each once (see ListSetting). The readers are SettingsStore::list and SettingsDraft::list;
// scripts/settings-readers refuses any other reading of these keys.
namespace SettingsKeys {

// Spoken besides dictationLanguage, in the order chosen; those equal to it are left out by the dictation.
inline constexpr ListSetting dictationExtraLanguages{"dictationExtraLanguages"};
inline constexpr ListSetting recentTargets{"recentTargets"};  // the latest target languages first

}  // namespace SettingsKeys

}  // namespace tolvex
