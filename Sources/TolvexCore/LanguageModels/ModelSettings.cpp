/*
 * Gathers what a model client needs before a request: provider and local model values come
 * straight from the settings store, the cloud address, model and key from CloudAccess. Presets in
 * the shared JSON list serve as a fallback for address and model, never for the key. Lookups
 * tolerate JSON of the wrong shape by giving no value, so a broken list behaves like an empty one.
 */
#include "LanguageModels/ModelSettings.hpp"

#include <algorithm>
#include <optional>
#include <ostream>
#include <utility>

#include "Cloud/CloudAccess.hpp"
#include "Settings/SettingsStore.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

using json = nlohmann::json;

// Accepts the null that presetEntry returns when nothing matches, so cloudPresetConfig needs no
// check of its own.
std::optional<std::string> textAt(const json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The first preset whose "id" is `preset`; null when there is none.
json presetEntry(std::string_view preset, const json& cloudPresets) {
    if (!cloudPresets.is_array()) return nullptr;
    const auto entry =
        std::ranges::find_if(cloudPresets, [&](const json& candidate) { return textAt(candidate, "id") == preset; });
    return entry != cloudPresets.end() ? *entry : json(nullptr);
}

}  // namespace

CloudPresetConfig cloudPresetConfig(std::string_view preset, const json& cloudPresets) {
    if (preset != CloudAccess::presetId) return {};
    const auto entry = presetEntry(preset, cloudPresets);
    auto url = CloudAccess::url();
    if (url.empty()) url = textAt(entry, "baseUrl").value_or("");
    // CloudAccess::model replaces a missing or non-text "defaultModel"; a present but empty text
    // is kept as it is.
    auto model = textAt(entry, "defaultModel").value_or(std::string(CloudAccess::model));
    return {std::move(url), std::move(model), CloudAccess::pass()};
}

// With an empty list no preset can match, so an empty CloudAccess address stays empty.
ModelSettings::ModelSettings(const SettingsStore& store) : ModelSettings(store, json::array()) {}

// activeCloudPreset and maxChunkTokens are not read from the store and keep their defaults.
ModelSettings::ModelSettings(const SettingsStore& store, const json& cloudPresets) {
    apiProvider = store.text(SettingsKeys::apiProvider);
    localLlmModel = store.text(SettingsKeys::localLlmModel);
    localLlmIdleMinutes = static_cast<int>(store.integer(SettingsKeys::localLlmIdleMinutes));
    auto cloud = cloudPresetConfig(CloudAccess::presetId, cloudPresets);
    cloudUrl = std::move(cloud.url);
    cloudModel = std::move(cloud.model);
    cloudApiKey = std::move(cloud.apiKey);
}

// The key is a secret: its length only.
std::ostream& operator<<(std::ostream& out, const CloudPresetConfig& cloudPresetConfig) {
    return FieldPrinter(out)("url", cloudPresetConfig.url)("model", cloudPresetConfig.model)(
               "apiKey bytes", cloudPresetConfig.apiKey.size())
        .done();
}

}  // namespace tolvex
