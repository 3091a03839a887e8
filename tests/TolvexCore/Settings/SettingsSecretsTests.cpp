/*
 * Checks how API keys are separated from the settings map and put back. split returns the
 * remaining settings and a flat map of secrets, in which a provider's key is named by its path,
 * such as providerConfigs.p.apiKey. merge reads those names to find each secret's place again, so
 * the two must agree on the naming.
 */
#include <gtest/gtest.h>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

SettingsMap parsedSettings(const char* text) { return json::parse(text).get<SettingsMap>(); }

// Only text counts as a secret: the numbers 5 and 7 stay in the settings, while the empty apiKey
// is taken out like a filled one. Provider p loses its key but keeps its model, and q, which is no
// object, passes through unchanged.
TEST(SettingsSecretsSplit, TakesOutTextKeysOnly) {
    auto [rest, secrets] = SettingsSecrets::split(parsedSettings(R"({
        "cloudApiKey": "x", "ollamaApiKey": 5, "apiKey": "",
        "providerConfigs": {"p": {"apiKey": "y", "model": "m"}, "q": "plain", "r": {"apiKey": 7}},
        "other": "kept"})"));
    EXPECT_EQ(json(rest), json::parse(R"({
        "ollamaApiKey": 5, "other": "kept",
        "providerConfigs": {"p": {"model": "m"}, "q": "plain", "r": {"apiKey": 7}}})"));
    EXPECT_EQ(secrets, (Secrets{{"cloudApiKey", "x"}, {"apiKey", ""}, {"providerConfigs.p.apiKey", "y"}}));
}

TEST(SettingsSecretsSplit, LeavesProviderConfigsThatAreNoObject) {
    auto [rest, secrets] = SettingsSecrets::split(parsedSettings(R"({"providerConfigs": ["a"]})"));
    EXPECT_EQ(json(rest), json::parse(R"({"providerConfigs": ["a"]})"));
    EXPECT_TRUE(secrets.empty());
}

// secrets uses the flat names that split produces; settings and expected are JSON texts.
struct MergeCase {
    const char* what;
    const char* settings;
    Secrets secrets;
    const char* expected;
};

class SettingsSecretsMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(SettingsSecretsMerge, PutsSecretsInTheirPlaces) {
    const auto& c = GetParam();
    // Both sides are compared as parsed JSON, so spacing and member order in the table do not
    // matter.
    EXPECT_EQ(json(SettingsSecrets::merge(parsedSettings(c.settings), c.secrets)), json::parse(c.expected)) << c.what;
}

// merge creates missing objects on the way and lets the secret win: the text at p gives way to an
// object, and the number 3 to "x". A provider path has exactly three pieces between dots. With
// providerConfigs.a.b.apiKey there are four, so the provider's name would be ambiguous and the
// whole name becomes a top-level setting.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSecretsMerge,
    testing::Values(MergeCase{"provider key into an empty map",
                              "{}",
                              {{"providerConfigs.p.apiKey", "y"}},
                              R"({"providerConfigs": {"p": {"apiKey": "y"}}})"},
                    MergeCase{"provider key next to other members",
                              R"({"providerConfigs": {"p": {"model": "m"}, "q": {}}})",
                              {{"providerConfigs.p.apiKey", "y"}},
                              R"({"providerConfigs": {"p": {"model": "m", "apiKey": "y"}, "q": {}}})"},
                    MergeCase{"entry that is no object is replaced",
                              R"({"providerConfigs": {"p": "text"}})",
                              {{"providerConfigs.p.apiKey", "y"}},
                              R"({"providerConfigs": {"p": {"apiKey": "y"}}})"},
                    MergeCase{"four pieces stay whole at the top",
                              "{}",
                              {{"providerConfigs.a.b.apiKey", "y"}},
                              R"({"providerConfigs.a.b.apiKey": "y"})"},
                    MergeCase{
                        "top-level key", R"({"cloudApiKey": 3})", {{"cloudApiKey", "x"}}, R"({"cloudApiKey": "x"})"}));

// The empty cloudApiKey has to come back as an empty text, which works only because split hands it
// over instead of dropping it. Provider q has no key and must not gain one.
TEST(SettingsSecrets, SplitThenMergeGivesTheMapBack) {
    const auto original = parsedSettings(R"({"apiKey": "a", "cloudApiKey": "", "theme": "dark",
        "providerConfigs": {"p": {"apiKey": "y", "model": "m"}, "q": {"model": "n"}}})");
    auto [rest, secrets] = SettingsSecrets::split(original);
    EXPECT_EQ(json(SettingsSecrets::merge(rest, secrets)), json(original));
}

}  // namespace
}  // namespace tolvex
