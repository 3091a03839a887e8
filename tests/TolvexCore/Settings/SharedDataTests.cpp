#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "Settings/SharedData.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using test::TempDir;

class SharedDataTest : public testing::Test {
protected:
    SharedData load(const std::string& text) {
        std::ofstream(folder / "shared.json") << text;
        return SharedData(folder / "shared.json");
    }
    TempDir folder;
};

TEST_F(SharedDataTest, FilesThatCannotBeUsedThrow) {
    EXPECT_THROW(SharedData(folder / "missing.json"), std::system_error);
    EXPECT_THROW(load("{\"presets\": "), json::parse_error);
    EXPECT_THROW(load("[1, 2]"), FileCorruptError);
    EXPECT_THROW(load("\"text\""), FileCorruptError);
}

TEST_F(SharedDataTest, KeepsTheWholeTopLevelObject) {
    auto data = load(R"({"tts": {"MIN_TTS_RATE": 0.7}, "extra": [1]})");
    EXPECT_EQ(data.root(), json::parse(R"({"tts": {"MIN_TTS_RATE": 0.7}, "extra": [1]})"));
}

// The app hands its data to several parts by value: each copy reads the one tree that was parsed.
TEST_F(SharedDataTest, CopiesShareTheTreeThatWasRead) {
    const auto data = load(R"({"i18n": {"en": {"a": "A"}}, "extra": [1]})");
    const SharedData copy = data;
    SharedData assigned = load("{}");
    assigned = copy;
    EXPECT_EQ(&copy.root(), &data.root());
    EXPECT_EQ(&assigned.root(), &data.root());
    EXPECT_EQ(assigned.texts(), json::parse(R"({"en": {"a": "A"}})"));
    EXPECT_EQ(assigned.textTables().get(), &data.root().at("i18n"));
}

struct SharedReaderCase {
    const char* what;
    const char* file;
    json presets;
    json texts;
    json cloudPresets;
    json defaultSettings;
};

class SharedDataReaders : public SharedDataTest, public testing::WithParamInterface<SharedReaderCase> {};

// A member of the wrong shape anywhere inside counts as missing as a whole.
TEST_P(SharedDataReaders, FallBackWhenAMemberHasTheWrongShape) {
    const auto& c = GetParam();
    auto data = load(c.file);
    EXPECT_EQ(data.presets(), c.presets) << c.what;
    EXPECT_EQ(data.texts(), c.texts) << c.what;
    EXPECT_EQ(*data.textTables(), c.texts) << c.what;
    EXPECT_EQ(data.cloudPresets(), c.cloudPresets) << c.what;
    EXPECT_EQ(data.defaultSettings(), c.defaultSettings) << c.what;
}

const json emptyObject = json::object();
const json emptyArray = json::array();

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedDataReaders,
    testing::Values(
        SharedReaderCase{"empty file object", "{}", emptyObject, emptyObject, emptyArray, emptyObject},
        SharedReaderCase{"well formed",
                         R"({"presets": {"DEFAULT_SETTINGS": {"a": 1}, "CLOUD_PRESETS": [{"id": "tolvex"}]},
                       "i18n": {"en": {"k": "v"}, "de": {}}})",
                         json::parse(R"({"DEFAULT_SETTINGS": {"a": 1}, "CLOUD_PRESETS": [{"id": "tolvex"}]})"),
                         json::parse(R"({"en": {"k": "v"}, "de": {}})"), json::parse(R"([{"id": "tolvex"}])"),
                         json::parse(R"({"a": 1})")},
        SharedReaderCase{"presets not an object", R"({"presets": [1]})", emptyObject, emptyObject, emptyArray,
                         emptyObject},
        SharedReaderCase{"a number among one language's texts",
                         R"({"i18n": {"en": {"k": "v"}, "pl": {"k": "v", "n": 3}}})", emptyObject, emptyObject,
                         emptyArray, emptyObject},
        SharedReaderCase{"a language table that is not an object", R"({"i18n": {"en": "text"}})", emptyObject,
                         emptyObject, emptyArray, emptyObject},
        SharedReaderCase{"one cloud preset is a text", R"({"presets": {"CLOUD_PRESETS": [{"id": "tolvex"}, "other"]}})",
                         json::parse(R"({"CLOUD_PRESETS": [{"id": "tolvex"}, "other"]})"), emptyObject, emptyArray,
                         emptyObject},
        SharedReaderCase{"default settings not an object", R"({"presets": {"DEFAULT_SETTINGS": []}})",
                         json::parse(R"({"DEFAULT_SETTINGS": []})"), emptyObject, emptyArray, emptyObject}));

struct LocalesCase {
    const char* what;
    const char* file;
    json locales;
};

class SharedDataLocales : public SharedDataTest, public testing::WithParamInterface<LocalesCase> {};

// Any part of the wrong shape leaves no language to offer.
TEST_P(SharedDataLocales, ListsTheOfferedLanguagesOrNone) {
    const auto& c = GetParam();
    EXPECT_EQ(load(c.file).locales(), c.locales) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedDataLocales,
    testing::Values(
        LocalesCase{"well formed, in order",
                    R"({"locales": {"LOCALES": [{"code": "ru", "name": "Русский"}, {"code": "en"}]}})",
                    json::parse(R"([{"code": "ru", "name": "Русский"}, {"code": "en"}])")},
        LocalesCase{"missing", "{}", emptyArray},
        LocalesCase{"locales not an object", R"({"locales": [{"code": "en", "name": "English"}]})", emptyArray},
        LocalesCase{"LOCALES missing", R"({"locales": {}})", emptyArray},
        LocalesCase{"LOCALES not an array", R"({"locales": {"LOCALES": {"code": "en"}}})", emptyArray},
        LocalesCase{"an entry that is a text", R"({"locales": {"LOCALES": [{"code": "en"}, "ru"]}})", emptyArray},
        LocalesCase{"a name that is a number", R"({"locales": {"LOCALES": [{"code": "en", "name": 1}]}})",
                    emptyArray}));

// The file the app ships has every member the settings store and the UI text lookup rely on.
TEST(SharedDataResource, ShippedFileHasTheMembersTheAppReads) {
    SharedData data(SharedData::resourceFile());
    // The build tree's share/tolvex is a link to the source tree's resources.
    EXPECT_TRUE(std::filesystem::equivalent(SharedData::resourceFile(), test::sourceDir() / "resources/shared.json"));

    const json defaults = data.defaultSettings();
    for (const char* key : {"interpreterSaveSessions", "interpreterRecordAudio", "dictationSystemPrompt",
                            "dictationTerms", "dictationWishes", "whisperIdleMinutes", "supertonicIdleMinutes",
                            "localLlmIdleMinutes", "cloudApiKey", "ollamaApiKey", "apiKey", "providerConfigs"}) {
        EXPECT_TRUE(defaults.contains(key)) << key;
    }

    const json presets = data.cloudPresets();
    auto tolvex =
        std::find_if(presets.begin(), presets.end(), [](const json& p) { return p.value("id", "") == "tolvex"; });
    ASSERT_NE(tolvex, presets.end());
    EXPECT_TRUE(tolvex->value("baseUrl", "").starts_with("https://cloud.tolvex.app/"));
    EXPECT_FALSE(tolvex->value("defaultModel", "").empty());

    const json styles = data.presets().value("STYLE_PRESETS", json::object());
    for (const char* style : {"direct", "strict", "formal", "scientific", "casual"}) {
        ASSERT_TRUE(styles.contains(style)) << style;
        EXPECT_FALSE(styles[style].value("systemPrompt", "").empty()) << style;
        EXPECT_FALSE(styles[style].value("grammarPrompt", "").empty()) << style;
    }

    EXPECT_TRUE(data.texts().contains("en"));
}

// The appearance settings offer exactly the languages whose texts the app carries, each under its own name.
TEST(SharedDataResource, ShippedLocalesAreTheLanguagesWithTexts) {
    SharedData data(SharedData::resourceFile());
    EXPECT_EQ(data.locales(), json::parse(R"([{"code": "en", "name": "English"}, {"code": "ru", "name": "Русский"}])"));
    const json texts = data.texts();
    for (const auto& locale : data.locales()) EXPECT_TRUE(texts.contains(locale.value("code", ""))) << locale;
}

// A key written twice in one object loses its first value without a word from the parser: two changes that add the
// same text key must be merged into one.
TEST(SharedDataResource, ShippedFileNamesEachKeyOnceInEachObject) {
    std::vector<std::set<std::string>> open;
    std::vector<std::string> twice;
    // Only the callback's walk counts; the parsed document is dropped.
    std::ignore =
        json::parse(test::readFile(SharedData::resourceFile()), [&](int, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::object_start) open.emplace_back();
            if (event == json::parse_event_t::object_end) open.pop_back();
            if (event == json::parse_event_t::key && !open.back().insert(parsed.get<std::string>()).second)
                twice.push_back(parsed.get<std::string>());
            return true;
        });
    EXPECT_EQ(twice, std::vector<std::string>{});
}

}  // namespace
}  // namespace tolvex
