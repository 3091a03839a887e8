/*
 * Checks how a settings map is read as a choice between a local and a cloud interpreter, with an
 * optional cloud voice, and how that choice is written back. The settings are given as JSON text;
 * one table of cases goes through the four reading calls, each case on a single map. The patches
 * from the writing calls are compared as whole JSON objects, so a missing or surplus key fails
 * just as a wrong value does. Migration joins the two sides: it reads what the given settings mean
 * and returns the patch that states it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "Interpreter/InterpreterModels.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// Malformed JSON in a case throws from json::parse and so fails the test, rather than passing as
// an empty map.
SettingsMap settings(const char* text) { return json::parse(text).get<SettingsMap>(); }

struct ChoiceCase {
    const char* name;
    const char* settings;
    bool cloud;
    bool extra;
};

class InterpreterModelsChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(InterpreterModelsChoice, ReadsTheChoice) {
    const auto& c = GetParam();
    const auto snapshot = settings(c.settings);
    EXPECT_EQ(InterpreterModels::isCloud(snapshot), c.cloud);
    EXPECT_EQ(InterpreterModels::extraQuality(snapshot), c.extra);
    // Recognition goes with the cloud flag and the voice with the extra flag, so the two can
    // differ: `cloud:tolvex` without a voice setting gives cloud recognition and a local voice.
    EXPECT_EQ(InterpreterModels::recognition(snapshot), c.cloud ? SpeechSource::cloud : SpeechSource::local);
    EXPECT_EQ(InterpreterModels::voice(snapshot), c.extra ? SpeechSource::cloud : SpeechSource::local);
}

// The interpreter's own provider wins over `apiProvider`; a missing, empty, `default` or non-text
// value falls back to it. In that fallback the preset matters too: `cloud` alone counts, but
// `cloud` with the active preset `x` does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterpreterModelsChoice,
    testing::Values(
        ChoiceCase{"empty", "{}", false, false},
        ChoiceCase{"app-wide cloud without a preset", R"({"apiProvider": "cloud"})", true, false},
        ChoiceCase{"app-wide cloud of another preset", R"({"apiProvider": "cloud", "activeCloudPreset": "x"})", false,
                   false},
        ChoiceCase{"local while the app uses the cloud",
                   R"({"interpreterProvider": "local", "apiProvider": "cloud", "interpreterTtsProvider": "cloud"})",
                   false, false},
        ChoiceCase{"cloud while the app is local", R"({"interpreterProvider": "cloud", "apiProvider": "local"})", true,
                   false},
        ChoiceCase{"maker cloud with the cloud voice",
                   R"({"interpreterProvider": "cloud:tolvex", "interpreterTtsProvider": "cloud"})", true, true},
        ChoiceCase{"maker cloud without a voice", R"({"interpreterProvider": "cloud:tolvex"})", true, false},
        ChoiceCase{"voice Cloud in another case", R"({"interpreterProvider": "cloud", "interpreterTtsProvider":
                   "Cloud"})",
                   true, false},
        ChoiceCase{"empty provider follows the app", R"({"interpreterProvider": "", "apiProvider": "cloud"})", true,
                   false},
        ChoiceCase{"default follows the app", R"({"interpreterProvider": "default", "apiProvider": "local"})", false,
                   false},
        ChoiceCase{"a provider that is not text counts as default",
                   R"({"interpreterProvider": 3, "apiProvider": "cloud"})", true, false},
        ChoiceCase{"another cloud preset is not the cloud interpreter",
                   R"({"interpreterProvider": "cloud:other", "apiProvider": "cloud"})", false, false}),
    [](const auto& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here, so "app-wide cloud"
        // becomes "app_wide_cloud". Names must stay unique after this, so two cases may not differ
        // in punctuation alone. The cast keeps a negative char out of isalnum, where it would be
        // undefined.
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(InterpreterModels, PatchWritesAllThreeKeys) {
    // The second argument has no effect without the first: a cloud voice asked for with a local
    // interpreter is written as local.
    EXPECT_EQ(json(InterpreterModels::patch(false, true)),
              json::parse(R"({"interpreterProvider": "local", "interpreterAsrProvider": "local",
                              "interpreterTtsProvider": "local"})"));
    EXPECT_EQ(json(InterpreterModels::patch(true, false)),
              json::parse(R"({"interpreterProvider": "cloud:tolvex", "interpreterAsrProvider": "cloud",
                              "interpreterTtsProvider": "local"})"));
    EXPECT_EQ(json(InterpreterModels::patch(true, true)),
              json::parse(R"({"interpreterProvider": "cloud:tolvex", "interpreterAsrProvider": "cloud",
                              "interpreterTtsProvider": "cloud"})"));
}

// Only the JSON boolean true stops the migration; false, the text "true" and a missing marker all
// let it run. The last case shows that meaning is migrated, not raw values: a stored cloud voice
// beside a local provider comes out as local.
TEST(InterpreterModels, MigrateRunsUntilItsMarkerIsTheBooleanTrue) {
    const struct {
        const char* settings;
        const char* patch;
    } cases[] = {
        {R"({"interpreterOneChoiceOnce": true, "interpreterProvider": "cloud"})", "{}"},
        {R"({"interpreterOneChoiceOnce": false, "interpreterProvider": "cloud", "interpreterTtsProvider": "cloud"})",
         R"({"interpreterProvider": "cloud:tolvex", "interpreterAsrProvider": "cloud",
             "interpreterTtsProvider": "cloud", "interpreterOneChoiceOnce": true})"},
        {R"({"interpreterOneChoiceOnce": "true", "apiProvider": "local"})",
         R"({"interpreterProvider": "local", "interpreterAsrProvider": "local", "interpreterTtsProvider": "local",
             "interpreterOneChoiceOnce": true})"},
        {R"({"interpreterTtsProvider": "cloud", "interpreterProvider": "local"})",
         R"({"interpreterProvider": "local", "interpreterAsrProvider": "local", "interpreterTtsProvider": "local",
             "interpreterOneChoiceOnce": true})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json(InterpreterModels::migrate(settings(c.settings))), json::parse(c.patch)) << c.settings;
    }
}

}  // namespace
}  // namespace tolvex
