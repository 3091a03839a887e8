/*
 * Derives from the settings whether the interpreter's recognition and voice use the cloud, and
 * builds the entries that store such a choice, with migrate feeding the derived answers back
 * through patch.
 */
#include "Interpreter/InterpreterModels.hpp"

#include <optional>
#include <string>

#include "LanguageModels/ProviderChoice.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex::InterpreterModels {

bool isCloud(const SettingsMap& settings) {
    const std::string provider = SettingsStore::text(settings, SettingsKeys::interpreterProvider);
    // patch writes cloudChoice, so that value must be accepted here beside the plain word.
    if (provider == "cloud" || provider == cloudChoice) return true;
    if (provider.empty() || provider == "default") return makerCloudSelected(settings);
    return false;
}

bool extraQuality(const SettingsMap& settings) {
    return isCloud(settings) && SettingsStore::text(settings, SettingsKeys::interpreterTtsProvider) == "cloud";
}

SpeechSource recognition(const SettingsMap& settings) {
    return isCloud(settings) ? SpeechSource::cloud : SpeechSource::local;
}

SpeechSource voice(const SettingsMap& settings) {
    return extraQuality(settings) ? SpeechSource::cloud : SpeechSource::local;
}

// extra has no effect without cloud: the voice is then written as local.
SettingsMap patch(bool cloud, bool extra) {
    return {{std::string(providerKey), cloud ? std::string(cloudChoice) : "local"},
            {std::string(asrKey), cloud ? "cloud" : "local"},
            {std::string(voiceKey), cloud && extra ? "cloud" : "local"}};
}

SettingsMap migrate(const SettingsMap& settings) {
    // An empty map means there is nothing to change.
    if (SettingsStore::flag(settings, SettingsKeys::interpreterOneChoiceOnce)) return {};
    SettingsMap result = patch(isCloud(settings), extraQuality(settings));
    // Stored with the choice, so both are returned in one map.
    result[std::string(migratedKey)] = true;
    return result;
}

}  // namespace tolvex::InterpreterModels
