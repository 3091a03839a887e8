/*
 * Checks how a prompt's text is chosen between the presets and a user's stored settings, and how a
 * ServicePrompt is written as JSON and bound to running work. The presets go through a file:
 * sharedWith() writes them out and loads SharedData from it, while settings() turns plain JSON
 * into the map of stored values. PromptSettings gets both, prefers a user's text that really
 * differs, and trims and caps what it hands on. The ServicePrompt tests at the end need neither
 * source.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Concurrency/Task.hpp"
#include "LanguageModels/ServicePrompt.hpp"
#include "Settings/SharedData.hpp"
#include "Text/Graphemes.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using json = nlohmann::json;
using PromptKind = EditablePrompt::Kind;

const EditablePrompt grammar{PromptKind::grammar};
const EditablePrompt dictationPrompt{PromptKind::dictation};
const EditablePrompt interpreter{PromptKind::interpreter};
const EditablePrompt formal = EditablePrompt::forStyle(TranslationStyle::formal);

SharedData sharedWith(const json& presets) {
    // Both are static, so the folder stays for the whole run and the counter gives shared1.json,
    // shared2.json and so on. No call overwrites the file behind an earlier SharedData.
    static test::TempDir folder;
    static int files = 0;
    const auto file = folder / ("shared" + std::to_string(++files) + ".json");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // SharedData opens the file.
    std::ofstream(file) << json{{"presets", presets}}.dump();
    return SharedData(file);
}

// Each text is different, so a lookup under the wrong key shows up as the wrong text. Only the
// formal style has an entry.
const json presets = {
    {"STYLE_PRESETS", {{"formal", {{"systemPrompt", "Formal built-in."}, {"grammarPrompt", "Formal grammar."}}}}},
    {"DEFAULT_GRAMMAR_PROMPT", "Grammar built-in."},
    {"DEFAULT_DICTATION_PROMPT", "Dictation built-in."},
    {"DEFAULT_DICTATION_PROMPT_LOCAL", "Local dictation built-in."},
    {"DEFAULT_INTERPRETER_PROMPT", "Interpreter built-in."},
};

SettingsMap settings(const json& values) { return values.get<SettingsMap>(); }

TEST(EditablePrompt, StylesCompareByStyleOtherKindsByKindOnly) {
    EXPECT_EQ(formal, EditablePrompt::forStyle(TranslationStyle::formal));
    EXPECT_NE(formal, EditablePrompt::forStyle(TranslationStyle::casual));
    EXPECT_EQ(grammar, (EditablePrompt{PromptKind::grammar, TranslationStyle::casual}));
    EXPECT_NE(grammar, interpreter);
}

TEST(PromptSettings, BuiltInTextsComeFromThePresets) {
    const auto shared = sharedWith(presets);
    EXPECT_EQ(PromptSettings::builtIn(formal, shared), "Formal built-in.");
    EXPECT_EQ(PromptSettings::builtIn(grammar, shared), "Grammar built-in.");
    EXPECT_EQ(PromptSettings::builtIn(dictationPrompt, shared), "Dictation built-in.");
    EXPECT_EQ(PromptSettings::builtIn(interpreter, shared), "Interpreter built-in.");
    EXPECT_EQ(PromptSettings::grammarStyle(TranslationStyle::formal, shared), "Formal grammar.");

    // A number where a text belongs and a missing STYLE_PRESETS must both give an empty text, not
    // an exception.
    const auto bare = sharedWith({{"DEFAULT_GRAMMAR_PROMPT", 3}});
    for (const auto style : TranslationStyles::allCases) {
        EXPECT_EQ(PromptSettings::builtIn(EditablePrompt::forStyle(style), bare), "");
        EXPECT_EQ(PromptSettings::grammarStyle(style, bare), "");
    }
    EXPECT_EQ(PromptSettings::builtIn(grammar, bare), "");
}

TEST(PromptSettings, AUserTextCountsOnlyWhenItDiffersFromTheBuiltInText) {
    const auto shared = sharedWith(presets);
    struct Case {
        const char* name;
        EditablePrompt prompt;
        json stored;
        // The user's text exactly as stored, or empty when the built-in text applies.
        std::string override;
    };
    const Case cases[] = {
        {"same text but a line break", grammar, {{"grammarSystemPrompt", "Grammar built-in.\n"}}, ""},
        {"blank", interpreter, {{"interpreterSystemPrompt", "  \n "}}, ""},
        {"own text, kept as stored", interpreter, {{"interpreterSystemPrompt", " Mine.\n"}}, " Mine.\n"},
        {"dictation has none", dictationPrompt, {{"dictationSystemPrompt", "Mine."}}, ""},
        {"style in stylePrompts", formal, {{"stylePrompts", {{"formal", "Mine."}}}}, "Mine."},
        {"style member is a number", formal, {{"stylePrompts", {{"formal", 3}}}}, ""},
        {"no stylePrompts", formal, json::object(), ""},
    };
    for (const auto& test : cases) {
        const auto stored = settings(test.stored);
        EXPECT_EQ(PromptSettings::override(test.prompt, stored, shared), test.override) << test.name;
        // The effective text is trimmed, unlike the override: " Mine.\n" comes out as "Mine.".
        // Both own texts in the table trim to that, so one constant serves them.
        const auto effective = test.override.empty() ? PromptSettings::builtIn(test.prompt, shared) : "Mine.";
        EXPECT_EQ(PromptSettings::effective(test.prompt, stored, shared), effective) << test.name;
    }
}

TEST(PromptSettings, EffectiveTextIsCutToTheCapAfterTrimming) {
    const auto shared = sharedWith(presets);
    const std::string long1500(1500, 'g');
    // The three leading spaces show the order of the steps. Cutting 1503 characters to 1200 before
    // trimming would leave 1197 letters, not 1200.
    const auto stored = settings({{"grammarSystemPrompt", "   " + long1500}});
    EXPECT_EQ(PromptSettings::override(grammar, stored, shared), "   " + long1500);
    EXPECT_EQ(PromptSettings::effective(grammar, stored, shared), std::string(1200, 'g'));

    // The cap counts characters, not bytes.
    std::string accented;
    // Each round adds one visible character made of two code points and three bytes. The 3000
    // characters are 9000 bytes, so a cap on bytes or code points would leave fewer than the 2500
    // expected below.
    for (int i = 0; i < 3000; ++i) accented += "e\u0301";
    const auto effective =
        PromptSettings::effective(interpreter, settings({{"interpreterSystemPrompt", accented}}), shared);
    EXPECT_EQ(text::graphemeCount(effective), 2500u);
    EXPECT_EQ(PromptSettings::maxLength(formal), 1200u);
    EXPECT_EQ(PromptSettings::maxLength(dictationPrompt), 4000u);
}

TEST(PromptSettings, LocalProvidersGetTheLocalDictationPromptWhenThereIsOne) {
    const auto shared = sharedWith(presets);
    EXPECT_EQ(PromptSettings::dictation("local", shared), "Local dictation built-in.");
    EXPECT_EQ(PromptSettings::dictation("localLlm", shared), "Local dictation built-in.");
    EXPECT_EQ(PromptSettings::dictation("cloud", shared), "Dictation built-in.");
    EXPECT_EQ(PromptSettings::dictation("default", shared), "Dictation built-in.");
    // The presets are const and shared by the tests, so the key is removed from a copy.
    auto withoutLocal = presets;
    withoutLocal.erase("DEFAULT_DICTATION_PROMPT_LOCAL");
    EXPECT_EQ(PromptSettings::dictation("local", sharedWith(withoutLocal)), "Dictation built-in.");
}

TEST(ServicePrompt, JSONLeavesOutEmptyMembers) {
    EXPECT_EQ(ServicePrompt{"dictation"}.json(), (json{{"prompt", "dictation"}}));
    EXPECT_EQ(
        (ServicePrompt{"dictation", {"Tolvex"}, "short", true, 42}.json()),
        (json{{"prompt", "dictation"}, {"terms", {"Tolvex"}}, {"wishes", "short"}, {"marks", true}, {"tail", 42}}));
    // With marks off, the tail is left out although it is 42.
    EXPECT_EQ((ServicePrompt{"dictation", {}, "", false, 42}.json()), (json{{"prompt", "dictation"}}));
}

TEST(ServicePrompt, BindingFollowsTheWorkAndEndsWithItsScope) {
    EXPECT_EQ(ServicePrompt::current(), std::nullopt);
    const ServicePrompt bound{"dictation", {"term"}};
    {
        ServicePrompt::Scope scope(bound);
        EXPECT_EQ(ServicePrompt::current(), bound);
        // The spawned task must see the binding of the code that spawned it. get() waits for it
        // inside the block, while the scope still holds.
        EXPECT_EQ(Task<std::optional<ServicePrompt>>::spawn([] { return ServicePrompt::current(); }).get(), bound);
    }
    EXPECT_EQ(ServicePrompt::current(), std::nullopt);
}

}  // namespace
}  // namespace tolvex
