#include "LanguageModels/ProviderChoice.hpp"

#include "Cloud/CloudAccess.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex {

namespace {

constexpr std::string_view makerPreset = "tolvex";

std::string activePreset(const SettingsMap& settings) {
    return SettingsStore::string(settings, "activeCloudPreset").value_or(std::string(makerPreset));
}

}  // namespace

bool makerCloudSelected(const SettingsMap& settings) {
    return SettingsStore::string(settings, "apiProvider") == "cloud" && activePreset(settings) == makerPreset;
}

bool hasCloudKey(const SettingsMap& settings, const std::optional<std::string>& preset) {
    if (preset.value_or(activePreset(settings)) != makerPreset) return false;
    return !CloudAccess::pass().empty();
}

std::string resolveProvider(const std::optional<std::string>& provider, const SettingsMap& settings, bool localReady,
                            bool localUsable, bool localFallback) {
    const auto p = provider.value_or("");
    const bool key = hasCloudKey(settings, std::string(makerPreset));
    const bool both = localReady && localUsable;
    const bool selected = makerCloudSelected(settings);
    const std::string fallback = both ? "local" : key ? "cloud" : "local";

    if (p == "local" && both) return "local";
    if (p == "cloud" || p == std::string(cloudPresetPrefix) + std::string(makerPreset))
        return key || !localFallback ? "cloud" : "local";
    if (selected && key) return "cloud";
    if (localFallback) return fallback;
    if (p == "local") return fallback;
    if (selected) return "cloud";
    return fallback;
}

std::string apiProviderFor(const SettingsMap&) { return "cloud"; }

}  // namespace tolvex
