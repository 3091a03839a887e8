/*
 * Checks how the interface language is chosen and recorded. A stored code wins when it matches
 * exactly; otherwise the preferred list, which can come from the locale variables, is searched in
 * order, with English as the last resort. The second half covers the process-wide toolkit
 * language, set from a code, from a config file or at start. Those tests share that state, so the
 * fixture clears it after each one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Localization/UILanguage.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using L = UILanguage;
using Strings = std::vector<std::string>;

TEST(UILanguage, CodesAndTags) {
    ASSERT_EQ(UILanguages::allCases.size(), 28u);
    EXPECT_EQ(UILanguages::allCases.front(), L::en);
    EXPECT_EQ(UILanguages::allCases.back(), L::sv);
    for (auto language : UILanguages::allCases) {
        // Each code must lead back to its own language, so two languages cannot share one.
        EXPECT_EQ(UILanguages::fromRawValue(rawValue(language)), language);
        EXPECT_EQ(isRightToLeft(language), language == L::ar);
    }
    EXPECT_EQ(tag(L::en), "en-US");
    EXPECT_EQ(tag(L::pt), "pt-PT");
    EXPECT_EQ(tag(L::sl), "sl-SI");
    EXPECT_EQ(tag(L::ar), "ar");
    // The lookup is strict: case matters, and a tag with a region is not a code.
    EXPECT_EQ(UILanguages::fromRawValue("EN"), std::nullopt);
    EXPECT_EQ(UILanguages::fromRawValue("en-US"), std::nullopt);
    EXPECT_EQ(UILanguages::fromRawValue("zh"), std::nullopt);
    EXPECT_EQ(UILanguages::fromRawValue(""), std::nullopt);
}

struct SystemCase {
    Strings preferred;
    UILanguage expected;
};

class SystemLanguage : public testing::TestWithParam<SystemCase> {};

TEST_P(SystemLanguage, IsTheFirstPreferredOneWeHave) {
    EXPECT_EQ(UILanguages::system(GetParam().preferred), GetParam().expected);
}

// Matching here is looser than for stored codes: case, region, encoding and modifier are ignored,
// so "uk_UA.UTF-8@euro" gives Ukrainian. Entries that name no offered language, such as "C" or
// "zz", are passed over, and an empty list gives English.
INSTANTIATE_TEST_SUITE_P(Cases, SystemLanguage,
                         testing::Values(SystemCase{{"zh-Hans-CN", "pt-BR"}, L::pt}, SystemCase{{}, L::en},
                                         SystemCase{{"EN-GB"}, L::en}, SystemCase{{"C", "POSIX", "de_DE.UTF-8"}, L::de},
                                         SystemCase{{"uk_UA.UTF-8@euro", "ru"}, L::uk},
                                         SystemCase{{"x", "zz", "sv"}, L::sv}));

TEST(UILanguage, ResolveTakesAnExactStoredCodeElseThePreferredList) {
    EXPECT_EQ(UILanguages::resolve("de", {"fr"}), L::de);
    // "DE" is not an exact code, so it is dropped and the preferred list decides.
    EXPECT_EQ(UILanguages::resolve("DE", {"fr-FR"}), L::fr);
    EXPECT_EQ(UILanguages::resolve("xx", {"ru_RU"}), L::ru);
    EXPECT_EQ(UILanguages::resolve(std::nullopt, {}), L::en);
}

TEST(UILanguage, SystemPreferredReadsTheLocaleVariablesInOrder) {
    {
        // LANGUAGE is split at colons, and its empty part is left out, as is the empty LC_ALL. The
        // entries keep their encoding suffix, since system() copes with it.
        test::ScopedDebugEnvironment environment{
            {"LANGUAGE", "fr:de_DE::pt"}, {"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}};
        EXPECT_EQ(UILanguages::systemPreferred(), (Strings{"fr", "de_DE", "pt", "ru_RU.UTF-8", "en_US.UTF-8"}));
    }
    {
        test::ScopedDebugEnvironment environment{
            {"LANGUAGE", std::nullopt}, {"LC_ALL", "pl_PL.UTF-8"}, {"LC_MESSAGES", std::nullopt}, {"LANG", "C"}};
        // "C" stays in the list although it names no language; system() does the sorting out.
        EXPECT_EQ(UILanguages::systemPreferred(), (Strings{"pl_PL.UTF-8", "C"}));
        EXPECT_EQ(UILanguages::system(UILanguages::systemPreferred()), L::pl);
    }
    {
        test::ScopedDebugEnvironment environment{{"LANGUAGE", std::nullopt},
                                                 {"LC_ALL", std::nullopt},
                                                 {"LC_MESSAGES", std::nullopt},
                                                 {"LANG", std::nullopt}};
        EXPECT_EQ(UILanguages::systemPreferred(), Strings{});
    }
}

class ApplyToSystem : public testing::Test {
protected:
    void TearDown() override { UILanguages::applyToSystem(std::nullopt); }

    // The temporary stream closes at the end of the statement, so the contents are on disk before
    // a test reads them. Opening it also empties the file of earlier contents.
    void writeConfig(const std::string& contents) { std::ofstream(config) << contents; }

    test::TempDir folder;
    // Built from folder, so it must be declared after it.
    std::filesystem::path config = folder / "config.json";
};

TEST_F(ApplyToSystem, RecordsTheLanguageAndRightToLeftForArabicAlone) {
    using Toolkit = UILanguages::ToolkitLanguage;
    // Set to a known value so that the last check can show that applying a language leaves the
    // variable alone.
    test::ScopedEnv language("LANGUAGE", "fr");
    UILanguages::applyToSystem("ar");
    EXPECT_EQ(UILanguages::toolkitLanguage(), (Toolkit{L::ar, true}));
    UILanguages::applyToSystem("de");
    EXPECT_EQ(UILanguages::toolkitLanguage(), (Toolkit{L::de, false}));
    UILanguages::applyToSystem("ar");
    // An unknown code clears the choice rather than keeping the Arabic set just before.
    UILanguages::applyToSystem("Arabic");
    EXPECT_EQ(UILanguages::toolkitLanguage(), Toolkit{});
    UILanguages::applyToSystem(std::nullopt);
    EXPECT_EQ(UILanguages::toolkitLanguage(), Toolkit{});
    EXPECT_STREQ(std::getenv("LANGUAGE"), "fr");
}

TEST_F(ApplyToSystem, ReadsTheConfigFileAndLeavesEverythingWhenItIsNotAnObject) {
    using Toolkit = UILanguages::ToolkitLanguage;
    writeConfig(R"({"uiLanguage": "ar", "other": 1})");
    UILanguages::applyToSystemFromConfig(config);
    EXPECT_EQ(UILanguages::toolkitLanguage(), (Toolkit{L::ar, true}));

    // Arabic from the first file must survive each of these. Two are valid JSON, an array and a
    // bare text, but not objects.
    for (const char* unreadable : {"{not json", "[\"de\"]", "\"de\"", ""}) {
        writeConfig(unreadable);
        UILanguages::applyToSystemFromConfig(config);
        EXPECT_EQ(UILanguages::toolkitLanguage(), (Toolkit{L::ar, true})) << unreadable;
    }
    UILanguages::applyToSystemFromConfig(folder / "missing.json");
    EXPECT_EQ(UILanguages::toolkitLanguage(), (Toolkit{L::ar, true}));

    // A member that is not a text counts as absent, which clears the choice.
    writeConfig(R"({"uiLanguage": 5})");
    UILanguages::applyToSystemFromConfig(config);
    EXPECT_EQ(UILanguages::toolkitLanguage(), Toolkit{});
}

// The read before any window exists follows the settings store's rules: nothing that is not settings is parsed,
// nothing waits, and the file stays where it is for the store to deal with.
TEST_F(ApplyToSystem, WhatIsNotSettingsChangesNothingAndIsLeftWhereItIs) {
    namespace fs = std::filesystem;
    using Toolkit = UILanguages::ToolkitLanguage;
    // Each entry puts something unusable at the config path. The deep one names "de" before its
    // unclosed brackets, so a reader that took the member before the whole text had parsed would
    // be caught.
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"folder", [&] { fs::create_directories(config / "inside"); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0); }},
        {"binary",
         [&] {
             // The length is given because the text holds a zero byte, where a plain C string
             // would end. The literal is split because the E would otherwise be read as part of
             // the hex escape.
             writeConfig(
                 std::string("\x7f"
                             "ELF\x00\xff\xfe",
                             7));
         }},
        {"40 MB of [", [&] { writeConfig(std::string(40u << 20, '[')); }},
        {"deep", [&] { writeConfig("{\"uiLanguage\": \"de\", \"x\": " + std::string(1000, '[') + "}"); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // Starting from Arabic makes both a cleared and a replaced choice show up.
        UILanguages::applyToSystem("ar");
        // Removes what the previous case left, be it a folder or a pipe, so the next one can take
        // the path.
        fs::remove_all(config);
        make();
        // Opening a pipe for reading normally blocks until a writer comes, so the read runs on its
        // own thread with a time limit.
        auto applied = std::async(std::launch::async, [&] { UILanguages::applyToSystemFromConfig(config); });
        ASSERT_EQ(applied.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the read waited";
        applied.get();
        EXPECT_EQ(UILanguages::toolkitLanguage(), (Toolkit{L::ar, true}));
        // symlink_status looks at the entry itself without opening it, so it works for the pipe
        // too.
        EXPECT_TRUE(fs::exists(fs::symlink_status(config)));
    }
}

TEST_F(ApplyToSystem, AtStartReadsConfigJsonInTheDataFolder) {
    // applyToSystemAtStart() takes no path, so the data folder is redirected through the
    // environment.
    test::ScopedEnv dataHome("XDG_DATA_HOME", folder.path().string());
    // An output stream creates the file but not its folder.
    std::filesystem::create_directories(folder / "Tolvex");
    std::ofstream(folder / "Tolvex" / "config.json") << R"({"uiLanguage": "uk"})";
    UILanguages::applyToSystemAtStart();
    EXPECT_EQ(UILanguages::toolkitLanguage(), (UILanguages::ToolkitLanguage{L::uk, false}));
}

}  // namespace
}  // namespace tolvex
