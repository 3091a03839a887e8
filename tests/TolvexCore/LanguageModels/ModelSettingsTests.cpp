#include <gtest/gtest.h>

#include <memory>

#include "LanguageModels/ModelSettings.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "support/TestPaths.hpp"

// The cloud access holder is never set in this test program, so its address and pass are empty here; the tests
// with a set holder run against the fake service in the integration tests.
namespace tolvex {
namespace {

using json = nlohmann::json;

ModelSettings read(const json& values, const json& cloudPresets = json::array()) {
    const test::TempDir folder;
    const SettingsStore store(folder / "config.json", values.get<SettingsMap>(), std::make_shared<MemorySecrets>(),
                              std::make_shared<MemorySecrets>());
    return ModelSettings(store, cloudPresets);
}

TEST(ModelSettings, ReadsTheProviderSettings) {
    const auto settings = read({{"apiProvider", "cloud"}, {"localLlmModel", 7}});
    EXPECT_EQ(settings.apiProvider, "cloud");
    EXPECT_EQ(settings.localLlmModel, "");
    EXPECT_EQ(settings.activeCloudPreset, "tolvex");
    EXPECT_EQ(settings.maxChunkTokens, 4000);
    EXPECT_EQ(settings.localLlmIdleMinutes, 10);
}

TEST(ModelSettings, IdleMinutesAreRoundedAndClamped) {
    struct Case {
        json stored;
        int minutes;
    };
    for (const auto& [stored, minutes] :
         {Case{true, 10}, Case{20000, 10080}, Case{-5, -1}, Case{2.5, 3}, Case{"30", 10}, Case{45, 45}})
        EXPECT_EQ(read({{"localLlmIdleMinutes", stored}}).localLlmIdleMinutes, minutes) << stored;
}

TEST(CloudPresetConfig, OnlyTheTolvexPresetResolves) {
    const json presets =
        json::array({{{"id", "tolvex"}, {"baseUrl", "https://cloud.example/v1"}, {"defaultModel", "m"}},
                     {{"id", "other"}, {"baseUrl", "https://other.example"}}});
    EXPECT_EQ(cloudPresetConfig("other", presets), CloudPresetConfig{});
    // With an empty holder the address falls back to the preset's.
    EXPECT_EQ(cloudPresetConfig("tolvex", presets), (CloudPresetConfig{"https://cloud.example/v1", "m", ""}));
    EXPECT_EQ(cloudPresetConfig("tolvex", json::array()), (CloudPresetConfig{"", "google/gemma-4-31b-it", ""}));
    EXPECT_EQ(cloudPresetConfig("tolvex", json::array({{{"id", "tolvex"}, {"defaultModel", 3}}})),
              (CloudPresetConfig{"", "google/gemma-4-31b-it", ""}));

    const auto settings = read(json::object(), presets);
    EXPECT_EQ(settings.cloudUrl, "https://cloud.example/v1");
    EXPECT_EQ(settings.cloudModel, "m");
}

}  // namespace
}  // namespace tolvex
