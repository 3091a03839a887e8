#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tolvex {

class SettingsStore;

// The address, model and key of a cloud preset.
struct CloudPresetConfig {
    std::string url;
    std::string model;
    std::string apiKey;

    friend bool operator==(const CloudPresetConfig&, const CloudPresetConfig&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const CloudPresetConfig& cloudPresetConfig);

// Only the Tolvex cloud preset resolves; any other id gives three empty texts. Its address is the cloud access
// holder's, else the preset's "baseUrl" in `cloudPresets` (the shared data's list); its model the preset's
// "defaultModel", else CloudAccess::model; its key the holder's pass.
CloudPresetConfig cloudPresetConfig(std::string_view preset, const nlohmann::json& cloudPresets);

// The provider settings that a model client reads before each request, taken anew every time so that changed
// settings and a changed cloud access apply to the next request.
struct ModelSettings {
    static constexpr int apiChunkTokens = 4000;

    std::string apiProvider;
    std::string cloudUrl;
    std::string cloudModel;
    std::string cloudApiKey;
    std::string activeCloudPreset = "tolvex";
    int maxChunkTokens = apiChunkTokens;
    std::string localLlmModel;
    int localLlmIdleMinutes = 10;  // -1 to 10080

    ModelSettings() = default;
    // Reads the store's settings once; the cloud fields resolve the Tolvex preset without a preset list.
    explicit ModelSettings(const SettingsStore& store);
    // As above, with the shared data's cloud presets for the Tolvex preset's fallback address and model.
    ModelSettings(const SettingsStore& store, const nlohmann::json& cloudPresets);
};

}  // namespace tolvex
