#include <gtest/gtest.h>

#include "Localization/Localizer.hpp"
#include "PageKit/SChoices.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

TEST(SChoicesTest, AProviderSettingIsTheCloudAsItResolves) {
    struct Row {
        const char* key;
        SettingsMap values;
        bool cloud;
    };
    const std::vector<Row> rows{
        // Dictation clean-up left on its default follows the assistant.
        {"dictationProvider",
         {{"dictationProvider", "default"}, {"assistProvider", "local"}, {"apiProvider", "cloud"}},
         false},
        {"dictationProvider",
         {{"dictationProvider", "default"}, {"assistProvider", "default"}, {"apiProvider", "cloud"}},
         true},
        {"dictationProvider",
         {{"dictationProvider", "default"},
          {"assistProvider", "default"},
          {"apiProvider", "cloud"},
          {"activeCloudPreset", "openrouter"}},
         false},
        {"dictationProvider",
         {{"dictationProvider", "default"},
          {"assistProvider", "default"},
          {"apiProvider", "cloud"},
          {"activeCloudPreset", "tolvex"}},
         true},
        // Missing, empty and non-text values are the default; so is a missing assistant choice.
        {"dictationProvider", {{"apiProvider", "cloud"}}, true},
        {"dictationProvider",
         {{"dictationProvider", ""}, {"assistProvider", "local"}, {"apiProvider", "cloud"}},
         false},
        {"dictationProvider", {{"dictationProvider", 3}, {"assistProvider", "openrouter"}}, true},
        {"dictationProvider", {{"dictationProvider", "default"}, {"apiProvider", "local"}}, false},
        // A preset that is not a text counts as the built-in one.
        {"assistProvider", {{"apiProvider", "cloud"}, {"activeCloudPreset", 7}}, true},
        {"assistProvider", {{"assistProvider", true}, {"apiProvider", "local"}}, false},
        // Only dictation follows the assistant.
        {"assistProvider", {{"dictationProvider", "local"}, {"apiProvider", "cloud"}}, true},
        {"interpreterProvider",
         {{"interpreterProvider", "default"}, {"assistProvider", "local"}, {"apiProvider", "cloud"}},
         true},
        // An explicit choice decides by itself.
        {"assistProvider", {{"assistProvider", "openai-compatible-1"}, {"apiProvider", "local"}}, true},
        {"assistProvider", {{"assistProvider", "cloud:tolvex"}, {"apiProvider", "local"}}, true},
        {"assistProvider", {{"assistProvider", "local"}, {"apiProvider", "cloud"}}, false},
        {"dictationProvider", {{"dictationProvider", "local"}, {"assistProvider", "cloud:tolvex"}}, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(SChoices::cloud(rows[i].values, rows[i].key), rows[i].cloud)
            << "row " << i << ": " << rows[i].key << " in " << nlohmann::json(rows[i].values).dump();
}

TEST(SChoicesTest, IdleChoicesAreTitledByTheirMinutesInOrder) {
    const Localizer t(SharedData(SharedData::resourceFile()).texts(), UILanguage::en);
    const auto choices = SChoices::idle(t, {-1, 0, 10, 1, -30});
    struct Row {
        std::int64_t value;
        const char* title;
    };
    const std::vector<Row> expected{
        {-1, "Never"}, {0, "Immediately"}, {10, "10 minutes"}, {1, "1 minute"}, {-30, "Never"}};
    ASSERT_EQ(choices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& choice = choices[i];
        EXPECT_EQ(choice.kind, DSOptionKind::item) << i;
        EXPECT_EQ(choice.value, expected[i].value) << i;
        EXPECT_EQ(choice.title, expected[i].title) << i;
        EXPECT_TRUE(choice.enabled) << i;
        EXPECT_FALSE(choice.icon || choice.detail || choice.flag) << i;
    }
    EXPECT_TRUE(SChoices::idle(t, {}).empty());
}

}  // namespace
}  // namespace tolvex
