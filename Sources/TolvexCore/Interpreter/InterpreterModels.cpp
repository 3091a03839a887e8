#include "Interpreter/InterpreterModels.hpp"

#include <optional>
#include <string>

#include "LanguageModels/ProviderChoice.hpp"

namespace tolvex::InterpreterModels {

namespace {

std::optional<std::string> text(const SettingsMap& settings, std::string_view key) {
    const auto found = settings.find(std::string(key));
    if (found == settings.end() || !found->second.is_string()) return std::nullopt;
    return found->second.get<std::string>();
}

}  // namespace

bool isCloud(const SettingsMap& settings) {
    const std::string provider = text(settings, providerKey).value_or("default");
    if (provider == "cloud" || provider == cloudChoice) return true;
    if (provider.empty() || provider == "default") return makerCloudSelected(settings);
    return false;
}

bool extraQuality(const SettingsMap& settings) { return isCloud(settings) && text(settings, voiceKey) == "cloud"; }

SpeechSource recognition(const SettingsMap& settings) {
    return isCloud(settings) ? SpeechSource::cloud : SpeechSource::local;
}

SpeechSource voice(const SettingsMap& settings) {
    return extraQuality(settings) ? SpeechSource::cloud : SpeechSource::local;
}

SettingsMap patch(bool cloud, bool extra) {
    return {{std::string(providerKey), cloud ? std::string(cloudChoice) : "local"},
            {std::string(asrKey), cloud ? "cloud" : "local"},
            {std::string(voiceKey), cloud && extra ? "cloud" : "local"}};
}

SettingsMap migrate(const SettingsMap& settings) {
    const auto marker = settings.find(std::string(migratedKey));
    if (marker != settings.end() && marker->second.is_boolean() && marker->second.get<bool>()) return {};
    SettingsMap result = patch(isCloud(settings), extraQuality(settings));
    result[std::string(migratedKey)] = true;
    return result;
}

}  // namespace tolvex::InterpreterModels
