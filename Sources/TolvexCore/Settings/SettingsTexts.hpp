#pragma once

#include <string_view>

#include "Settings/SettingsKeys.hpp"

namespace tolvex {

// The stored texts, each once with the reading of a value that does not count (see TextSetting). The readers are
// SettingsStore::text and SettingsDraft::text; scripts/settings-readers refuses any other reading of these keys.
namespace SettingsKeys {

inline constexpr std::string_view dictationModes[] = {"raw", "proofread"};
inline constexpr std::string_view themes[] = {"system", "light", "dark"};

// The access gap whose question the user last answered ("noXTest", ...); another gap is asked about again.
inline constexpr TextSetting accessibilityAnswered{"accessibilityAnswered", ""};
inline constexpr TextSetting activeCloudPreset{"activeCloudPreset", "tolvex"};
inline constexpr TextSetting activeStyle{"activeStyle", "formal"};
inline constexpr TextSetting apiProvider{"apiProvider", ""};
inline constexpr TextSetting assistProvider{"assistProvider", ""};
// No capacity offer before this moment (an internet date); empty is none.
inline constexpr TextSetting capacityOfferSnoozedUntil{"capacityOfferSnoozedUntil", ""};
inline constexpr TextSetting dictationAsrProvider{"dictationAsrProvider", ""};
inline constexpr TextSetting dictationLanguage{"dictationLanguage", "auto", {}, false};
inline constexpr TextSetting dictationMode{"dictationMode", "raw", dictationModes};
inline constexpr TextSetting dictationProvider{"dictationProvider", ""};
inline constexpr TextSetting dictationTerms{"dictationTerms", ""};
inline constexpr TextSetting dictationWishes{"dictationWishes", ""};
inline constexpr TextSetting dockIcon{"dockIcon", ""};
inline constexpr TextSetting grammarStyle{"grammarStyle", "direct"};
inline constexpr TextSetting grammarSystemPrompt{"grammarSystemPrompt", ""};
inline constexpr TextSetting interpreterAsrProvider{"interpreterAsrProvider", ""};
inline constexpr TextSetting interpreterLastSessionId{"interpreterLastSessionId", ""};
inline constexpr TextSetting interpreterProvider{"interpreterProvider", ""};
inline constexpr TextSetting interpreterSource{"interpreterSource", "system", {}, false};
inline constexpr TextSetting interpreterSourceLang{"interpreterSourceLang", "auto", {}, false};
inline constexpr TextSetting interpreterSystemPrompt{"interpreterSystemPrompt", ""};
// Empty follows targetLanguage.
inline constexpr TextSetting interpreterTargetLang{"interpreterTargetLang", ""};
inline constexpr TextSetting interpreterTtsProvider{"interpreterTtsProvider", ""};
inline constexpr TextSetting interpreterTtsVoice{"interpreterTtsVoice", ""};  // SpeechVoices::voice picks a known one
inline constexpr TextSetting interpreterView{"interpreterView", "window"};
inline constexpr TextSetting localLlmModel{"localLlmModel", ""};
// "auto" while the language translated from is detected (SourceLanguage).
inline constexpr TextSetting sourceLanguage{"sourceLanguage", "auto", {}, false};
inline constexpr TextSetting targetLanguage{"targetLanguage", "ru", {}, false};
inline constexpr TextSetting theme{"theme", "system", themes};
inline constexpr TextSetting uiLanguage{"uiLanguage", "system"};
inline constexpr TextSetting uiSkin{"uiSkin", "aurora"};
inline constexpr TextSetting updateOffered{"updateOffered", ""};
// The device each local engine runs on (ModelEngines::deviceSetting).
inline constexpr TextSetting recognitionDevice{"recognitionDevice", "auto"};
inline constexpr TextSetting translationDevice{"translationDevice", "auto"};
inline constexpr TextSetting voiceDevice{"voiceDevice", "auto"};
// The single device setting of old installations, read once to move it to voiceDevice (ModelDevicePolicy::migrate).
inline constexpr TextSetting interpreterTtsDevice{"interpreterTtsDevice", ""};
// The global hotkeys; empty is none.
inline constexpr TextSetting dictationHotkey{"dictationHotkey", ""};
inline constexpr TextSetting grammarHotkey{"grammarHotkey", ""};
inline constexpr TextSetting hotkey{"hotkey", ""};
inline constexpr TextSetting inlineCheckHotkey{"inlineCheckHotkey", ""};
inline constexpr TextSetting inlineCompleteHotkey{"inlineCompleteHotkey", ""};
inline constexpr TextSetting interpreterHotkey{"interpreterHotkey", ""};
inline constexpr TextSetting interpreterMuteHotkey{"interpreterMuteHotkey", ""};

}  // namespace SettingsKeys

}  // namespace tolvex
