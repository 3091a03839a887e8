#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using test::AppStateFixture;

// config.json before a start and the values it holds after it. `shared` replaces the shipped shared data's presets
// when given.
struct MigrationCase {
    const char* name;
    json before;
    json after;              // each of these keys holds this value afterwards
    json presets = nullptr;  // the shared data's presets, else the shipped ones
    bool snapshot = false;   // TOLVEX_SNAPSHOT set
};

void PrintTo(const MigrationCase& c, std::ostream* os) { *os << c.name; }

const json fewLanguages = {{"SUPPORTED_LANGUAGES", {{{"code", "en"}}, {{"code", "de"}}, {{"code", "ja"}}}},
                           {"DEFAULT_SETTINGS", {{"targetLanguage", "de"}}}};
const json fewLanguagesNoDefault = {{"SUPPORTED_LANGUAGES", {{{"code", "en"}}, {{"code", "de"}}}}};

class SettingsMigrations : public test::AppStateFixture, public testing::WithParamInterface<MigrationCase> {};

TEST_P(SettingsMigrations, RewriteWhatThisVersionNoLongerAccepts) {
    const auto& c = GetParam();
    if (c.snapshot) switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
    writeConfig(c.before);
    auto environment = this->environment();
    if (!c.presets.is_null()) environment.shared = sharedOf({{"presets", c.presets}});
    const auto state = make(std::move(environment));
    const json stored = config();
    for (const auto& [key, value] : c.after.items()) EXPECT_EQ(stored.value(key, json()), value) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMigrations,
    testing::Values(
        MigrationCase{"unlisted_target_becomes_the_default",
                      {{"targetLanguage", "xx"}, {"interpreterTargetLang", "ja"}},
                      {{"targetLanguage", "de"}, {"interpreterTargetLang", "ja"}},
                      fewLanguages},
        MigrationCase{"unlisted_target_without_a_default_becomes_ru",
                      {{"interpreterTargetLang", "xx"}},
                      {{"interpreterTargetLang", "ru"}},
                      fewLanguagesNoDefault},
        MigrationCase{"auto_and_listed_sources_stay_others_become_auto",
                      {{"sourceLanguage", "auto"}, {"dictationLanguage", "ja"}, {"interpreterSourceLang", "xx"}},
                      {{"sourceLanguage", "auto"}, {"dictationLanguage", "ja"}, {"interpreterSourceLang", "auto"}},
                      fewLanguages},
        MigrationCase{"extra_languages_lose_unlisted_entries_in_order",
                      {{"dictationExtraLanguages", {"ja", "xx", "en", "zz"}}},
                      {{"dictationExtraLanguages", {"ja", "en"}}},
                      fewLanguages},
        MigrationCase{"extra_languages_that_are_not_texts_stay",
                      {{"dictationExtraLanguages", {"ja", 3}}},
                      {{"dictationExtraLanguages", {"ja", 3}}},
                      fewLanguages},
        MigrationCase{"shipped_languages_keep_a_listed_choice",
                      {{"targetLanguage", "de"}, {"dictationExtraLanguages", {"uk", "ja"}}},
                      {{"targetLanguage", "de"}, {"dictationExtraLanguages", {"uk", "ja"}}}},
        MigrationCase{"without_a_language_list_every_choice_is_reset",
                      {{"targetLanguage", "de"}, {"sourceLanguage", "en"}},
                      {{"targetLanguage", "ru"}, {"sourceLanguage", "auto"}},
                      json::object()},
        MigrationCase{"another_cloud_preset_moves_to_the_local_model",
                      {{"apiProvider", "cloud"}, {"activeCloudPreset", "openai"}},
                      {{"apiProvider", "local"}, {"activeCloudPreset", "tolvex"}}},
        MigrationCase{"an_old_api_provider_moves_to_the_local_model",
                      {{"apiProvider", "ollama"}},
                      {{"apiProvider", "local"}, {"activeCloudPreset", "tolvex"}}},
        MigrationCase{"the_makers_cloud_stays",
                      {{"apiProvider", "cloud"}, {"activeCloudPreset", 5}},
                      {{"apiProvider", "cloud"}, {"activeCloudPreset", 5}}},
        MigrationCase{
            "feature_providers_of_other_presets_become_default",
            {{"assistProvider", "cloud:tolvex"},
             {"dictationProvider", "cloud:openai"},
             {"interpreterProvider", "ollama"},
             {"interpreterOneChoiceOnce", true}},
            {{"assistProvider", "cloud:tolvex"}, {"dictationProvider", "default"}, {"interpreterProvider", "default"}}},
        MigrationCase{"a_first_start_marks_every_one_time_migration",
                      json::object(),
                      {{"interpreterShowDraft", false},
                       {"interpreterDraftOffApplied", true},
                       {"interpreterTtsProvider", "local"},
                       {"interpreterExtraVoiceOffApplied", true},
                       {"interpreterOneChoiceOnce", true}}},
        MigrationCase{"the_draft_stays_on_once_turned_off_before",
                      {{"interpreterDraftOffApplied", true}, {"interpreterShowDraft", true}},
                      {{"interpreterShowDraft", true}}},
        MigrationCase{"the_cloud_voice_is_turned_off_once",
                      {{"interpreterProvider", "cloud"}, {"interpreterTtsProvider", "cloud"}},
                      {{"interpreterProvider", "cloud:tolvex"},
                       {"interpreterAsrProvider", "cloud"},
                       {"interpreterTtsProvider", "local"},
                       {"interpreterExtraVoiceOffApplied", true}}},
        MigrationCase{"the_interpreter_choice_is_left_once_marked",
                      {{"interpreterOneChoiceOnce", true},
                       {"interpreterExtraVoiceOffApplied", true},
                       {"interpreterProvider", "cloud"},
                       {"interpreterTtsProvider", "cloud"}},
                      {{"interpreterProvider", "cloud"}, {"interpreterTtsProvider", "cloud"}}},
        MigrationCase{"the_old_voice_device_moves_in_any_case",
                      {{"interpreterTtsDevice", "GPU"}},
                      {{"voiceDevice", "gpu"}, {"interpreterTtsDevice", "GPU"}}},
        MigrationCase{"a_stored_voice_device_is_not_moved_again",
                      {{"interpreterTtsDevice", "gpu"}, {"recognitionDevice", "cpu"}},
                      {{"voiceDevice", nullptr}}},
        MigrationCase{"a_snapshot_run_migrates_nothing",
                      {{"targetLanguage", "xx"}, {"apiProvider", "ollama"}},
                      {{"targetLanguage", "xx"}, {"apiProvider", "ollama"}, {"interpreterOneChoiceOnce", nullptr}},
                      nullptr,
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

// The migrations that write through the state bump the settings counter; the language one writes on its own.
TEST_F(AppStateFixture, OnlyTheStatesOwnMigrationWritesBumpTheCounter) {
    writeConfig({{"interpreterDraftOffApplied", true},
                 {"interpreterExtraVoiceOffApplied", true},
                 {"interpreterOneChoiceOnce", true},
                 {"targetLanguage", "xx"}});
    const auto state = make();
    EXPECT_EQ(config().value("targetLanguage", ""), "ru");
    EXPECT_EQ(state->settings().version(), 0);
}

}  // namespace
}  // namespace tolvex
