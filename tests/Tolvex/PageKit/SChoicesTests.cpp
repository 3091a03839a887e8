/*
 * Checks two helpers behind the settings choices: one decides whether a provider setting ends at
 * the cloud, the other turns idle minutes into titled options. Both get their input as plain
 * values, so no app state is built. The provider table follows a setting left on its default
 * through the settings it falls back to, and the idle table checks titles, order and the empty
 * list.
 */
#include <gtest/gtest.h>

#include "Localization/Localizer.hpp"
#include "PageKit/SChoices.hpp"
#include "Settings/SettingsTexts.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

TEST(SChoicesTest, AProviderSettingIsTheCloudAsItResolves) {
    struct Row {
        SettingsKeys::TextSetting setting;
        SettingsMap values;
        bool cloud;
    };
    // The fallback runs from `dictationProvider` to `assistProvider` to `apiProvider`, and stops
    // at the first explicit value. In the second row both of the first two say "default", so
    // `apiProvider` "cloud" decides: true. There the preset matters as well: "openrouter" makes it
    // false, "tolvex" or none keeps it true. An explicit "openrouter" in `assistProvider` is
    // different and counts as cloud.
    const std::vector<Row> rows{
        // Dictation clean-up left on its default follows the assistant.
        {SettingsKeys::dictationProvider,
         {{"dictationProvider", "default"}, {"assistProvider", "local"}, {"apiProvider", "cloud"}},
         false},
        {SettingsKeys::dictationProvider,
         {{"dictationProvider", "default"}, {"assistProvider", "default"}, {"apiProvider", "cloud"}},
         true},
        {SettingsKeys::dictationProvider,
         {{"dictationProvider", "default"},
          {"assistProvider", "default"},
          {"apiProvider", "cloud"},
          {"activeCloudPreset", "openrouter"}},
         false},
        {SettingsKeys::dictationProvider,
         {{"dictationProvider", "default"},
          {"assistProvider", "default"},
          {"apiProvider", "cloud"},
          {"activeCloudPreset", "tolvex"}},
         true},
        // Missing, empty and non-text values are the default; so is a missing assistant choice.
        {SettingsKeys::dictationProvider, {{"apiProvider", "cloud"}}, true},
        {SettingsKeys::dictationProvider,
         {{"dictationProvider", ""}, {"assistProvider", "local"}, {"apiProvider", "cloud"}},
         false},
        {SettingsKeys::dictationProvider, {{"dictationProvider", 3}, {"assistProvider", "openrouter"}}, true},
        {SettingsKeys::dictationProvider, {{"dictationProvider", "default"}, {"apiProvider", "local"}}, false},
        // A preset that is not a text counts as the built-in one.
        {SettingsKeys::assistProvider, {{"apiProvider", "cloud"}, {"activeCloudPreset", 7}}, true},
        {SettingsKeys::assistProvider, {{"assistProvider", true}, {"apiProvider", "local"}}, false},
        // Only dictation follows the assistant.
        {SettingsKeys::assistProvider, {{"dictationProvider", "local"}, {"apiProvider", "cloud"}}, true},
        {SettingsKeys::interpreterProvider,
         {{"interpreterProvider", "default"}, {"assistProvider", "local"}, {"apiProvider", "cloud"}},
         true},
        // An explicit choice decides by itself.
        {SettingsKeys::assistProvider, {{"assistProvider", "openai-compatible-1"}, {"apiProvider", "local"}}, true},
        {SettingsKeys::assistProvider, {{"assistProvider", "cloud:tolvex"}, {"apiProvider", "local"}}, true},
        {SettingsKeys::assistProvider, {{"assistProvider", "local"}, {"apiProvider", "cloud"}}, false},
        {SettingsKeys::dictationProvider, {{"dictationProvider", "local"}, {"assistProvider", "cloud:tolvex"}}, false},
    };
    // The rows have no names, so a failure prints the index, the setting's key and the values as
    // JSON.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(SChoices::cloud(rows[i].values, rows[i].setting), rows[i].cloud)
            << "row " << i << ": " << rows[i].setting.key << " in " << nlohmann::json(rows[i].values).dump();
}

TEST(SChoicesTest, IdleChoicesAreTitledByTheirMinutesInOrder) {
    const Localizer t(SharedData(SharedData::resourceFile()).texts(), UILanguage::en);
    // Neither sorted nor free of repeated titles on purpose: the options must keep the given
    // order, and -1 and -30 both read "Never" while each keeps its own value. 1 takes the singular
    // "minute", 10 the plural.
    const auto choices = SChoices::idle(t, {-1, 0, 10, 1, -30});
    struct Row {
        std::int64_t value;
        const char* title;
    };
    const std::vector<Row> expected{
        {-1, "Never"}, {0, "Immediately"}, {10, "10 minutes"}, {1, "1 minute"}, {-30, "Never"}};
    // Stops the test on a different count, since the loop below indexes `choices` by the expected
    // rows.
    ASSERT_EQ(choices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& choice = choices[i];
        EXPECT_EQ(choice.kind, DSOptionKind::item) << i;
        EXPECT_EQ(choice.value, expected[i].value) << i;
        EXPECT_EQ(choice.title, expected[i].title) << i;
        EXPECT_TRUE(choice.enabled) << i;
        EXPECT_FALSE(choice.icon || choice.detail || choice.flag) << i;
    }
    // No minutes give no options; no default entry is added.
    EXPECT_TRUE(SChoices::idle(t, {}).empty());
}

}  // namespace
}  // namespace tolvex
