#include "LanguageModels/ProviderChoice.hpp"

#include "Cloud/CloudAccess.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex {

namespace {

constexpr std::string_view makerPreset = "tolvex";

std::string activePreset(const SettingsMap& settings) {
    return SettingsStore::text(settings, SettingsKeys::activeCloudPreset);
}

bool followsMain(std::string_view provider) { return provider.empty() || provider == "default"; }

}  // namespace

bool makerCloudSelected(const SettingsMap& settings) {
    return SettingsStore::text(settings, SettingsKeys::apiProvider) == "cloud" && activePreset(settings) == makerPreset;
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
    const std::string fallback = both ? "local" : key ? "cloud" : "local";

    // What the user set to this computer stays here, signed in or not: a missing model is said, not sent away. A
    // feature that follows the main provider follows it here too.
    if (p == "local" || (followsMain(p) && SettingsStore::text(settings, SettingsKeys::apiProvider) == "local"))
        return "local";
    // The cloud chosen without an account stands in locally only when the local model can do the work; otherwise
    // the work takes the cloud's road, which asks for the sign-in instead of pointing to a local download.
    if (choosesMakerCloud(p, settings)) return !key && localFallback && both ? "local" : "cloud";
    return fallback;
}

bool choosesMakerCloud(const std::string& provider, const SettingsMap& settings) {
    if (provider == "cloud" || provider == std::string(cloudPresetPrefix) + std::string(makerPreset)) return true;
    return provider != "local" && makerCloudSelected(settings);
}

bool needsCloudSignIn(std::string_view resolved) { return resolved == "cloud" && !CloudAccess::isReady(); }

std::string apiProviderFor(const SettingsMap&) { return "cloud"; }

}  // namespace tolvex
