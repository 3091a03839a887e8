#pragma once

#include <string_view>

#include "Recognition/SpeechRecognizer.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "Settings/SettingsTexts.hpp"

// The interpreter's one choice of where it runs: on this machine, or in the Tolvex cloud, there optionally with the
// cloud voice ("extra quality"). Three settings hold the choice; these read it from a settings snapshot, write it
// as a patch, and once per installation rewrite the three into one consistent choice. Pure; any thread may call.
namespace tolvex::InterpreterModels {

inline constexpr std::string_view providerKey = SettingsKeys::interpreterProvider.key;  // the model that translates
inline constexpr std::string_view asrKey = SettingsKeys::interpreterAsrProvider.key;    // recognition
inline constexpr std::string_view voiceKey = SettingsKeys::interpreterTtsProvider.key;  // the voice
inline constexpr std::string_view migratedKey = SettingsKeys::interpreterOneChoiceOnce.key;
inline constexpr std::string_view cloudChoice = "cloud:tolvex";

// "cloud" or cloudChoice; a missing, non-text, empty or "default" provider follows the app-wide choice
// (makerCloudSelected); any other value is this machine.
bool isCloud(const SettingsMap& settings);
// In the cloud, with the voice the text "cloud".
bool extraQuality(const SettingsMap& settings);

SpeechSource recognition(const SettingsMap& settings);
SpeechSource voice(const SettingsMap& settings);

// The three settings of a choice; the voice is the cloud's only with both flags.
SettingsMap patch(bool cloud, bool extra);

// Empty once migratedKey is the boolean true; else the current choice's patch with migratedKey true.
SettingsMap migrate(const SettingsMap& settings);

}  // namespace tolvex::InterpreterModels
