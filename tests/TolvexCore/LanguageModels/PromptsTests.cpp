/*
 * Checks how the system and user texts of a translation request are put together, and how an
 * answer is judged afterwards. The prompt tests send requests through one constant Prompts object
 * built from small tables, or through one built from a JSON file that a helper writes to a
 * temporary folder first. The judging functions are static and need no tables: they look at the
 * letters and words of an answer for a target code. The issue they return is the input of the
 * reminder, which names the target language through the same tables as the prompts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "LanguageModels/Prompts.hpp"
#include "Settings/SharedData.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using json = nlohmann::json;

// Only two of the five styles have a text here, so a request in the strict style exercises the
// fallback to formal. Tests that need other tables build their own Prompts.
const Prompts prompts({{"formal", "Be formal."}, {"casual", "Be casual."}},
                      {{"en", "English"}, {"ru", "Russian"}, {"uk", "Ukrainian"}, {"de", "German"}});

TranslationRequest request(std::string text, std::string target, std::optional<std::string> source = std::nullopt,
                           TranslationStyle style = TranslationStyle::formal,
                           std::optional<std::string> systemPrompt = std::nullopt) {
    return {std::move(text), std::move(target), std::move(source), style, std::move(systemPrompt)};
}

// The folder is static so that the file outlives the call. Each call overwrites the same
// shared.json, so a second call replaces the data of the first.
SharedData sharedDataWith(const json& root) {
    static test::TempDir folder;
    const auto file = folder / "shared.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // SharedData gets the path. A named stream could still hold the text in its buffer then.
    std::ofstream(file) << root.dump();
    return SharedData(file);
}

TEST(TranslationStyle, RawValuesRoundTripInSettingsOrder) {
    std::string names;
    // The names are collected in one string, so the comparison after the loop fixes the order and
    // the number of the styles as well as their spelling. The last name is followed by a space
    // too.
    for (const auto style : TranslationStyles::allCases) {
        names += std::string(rawValue(style)) + " ";
        EXPECT_EQ(TranslationStyles::fromRawValue(rawValue(style)), style);
    }
    EXPECT_EQ(names, "direct strict formal scientific casual ");
    // Raw values are matched by exact case, and an unknown one gives no style instead of a
    // default.
    EXPECT_EQ(TranslationStyles::fromRawValue("Formal"), std::nullopt);
}

TEST(Prompts, TranslationPromptsCarryStyleTargetRulesAndText) {
    const auto built = prompts.translationPrompts(request("Hello", "ru", "en", TranslationStyle::casual));
    // The rules come from targetLanguageRules itself, so this fixes their place between the target
    // line and the closing order, not their wording.
    EXPECT_EQ(built.system, "Be casual.\nTarget language: Russian\n" + prompts.targetLanguageRules("ru") +
                                "\nOutput ONLY the Russian translation. Do NOT add any preamble, explanation, notes, "
                                "quotation marks, or conversational remarks.");
    EXPECT_EQ(built.user, "Translate the following text from English into Russian:\n\nHello");
}

TEST(Prompts, SystemTextFallsBackToFormalThenToNothing) {
    EXPECT_TRUE(prompts.translationPrompts(request("x", "de", {}, TranslationStyle::strict))
                    .system.starts_with("Be formal.\nTarget language: German\n"));
    // With no tables at all even formal is missing: the system text starts with the line break
    // that follows an empty style prompt, and the language is named by its code.
    const Prompts bare({}, {});
    EXPECT_TRUE(bare.translationPrompts(request("x", "de")).system.starts_with("\nTarget language: de\n"));
    // A caller's own prompt replaces the style's, even an empty one.
    EXPECT_TRUE(prompts.translationPrompts(request("x", "de", {}, TranslationStyle::formal, ""))
                    .system.starts_with("\nTarget language: German"));
    EXPECT_TRUE(prompts.translationPrompts(request("x", "de", {}, TranslationStyle::formal, "Mine."))
                    .system.starts_with("Mine.\nTarget language: German"));
}

TEST(Prompts, SourceIsNamedUnlessAbsentOrAuto) {
    struct Case {
        std::optional<std::string> source;
        const char* firstLine;
    };
    // Only the lower-case "auto" counts as no source. "AUTO" is taken as a code, and as the table
    // has no such language, it is named as it was given. "en-GB" finds the entry of "en".
    for (const auto& [source, firstLine] : {
             Case{std::nullopt, "Translate the following text into German:"},
             Case{"auto", "Translate the following text into German:"},
             Case{"AUTO", "Translate the following text from AUTO into German:"},
             Case{"en-GB", "Translate the following text from English into German:"},
         }) {
        const auto user = prompts.translationPrompts(request("x", "de", source)).user;
        EXPECT_EQ(user.substr(0, user.find('\n')), firstLine) << source.value_or("none");
    }
}

// The key is the lower-case part before the hyphen: "RU" and "ru-RU" both find "ru". A code whose
// key is not in the table comes back whole, and no code gives an empty name.
TEST(Prompts, LanguageNamesGoByTheCodesKey) {
    EXPECT_EQ(prompts.languageName("RU"), "Russian");
    EXPECT_EQ(prompts.languageName("ru-RU"), "Russian");
    EXPECT_EQ(prompts.languageName("xx-YY"), "xx-YY");
    EXPECT_EQ(prompts.languageName(std::nullopt), "");
}

TEST(Prompts, TargetRulesAddTheUkrainianAndRussianLines) {
    // Counts line breaks and adds one, so a trailing line break in the rules would show up as an
    // extra line.
    const auto lines = [](const std::string& rules) { return std::count(rules.begin(), rules.end(), '\n') + 1; };
    EXPECT_EQ(lines(prompts.targetLanguageRules("de")), 2);
    const auto ukrainian = prompts.targetLanguageRules("uk-UA");
    EXPECT_EQ(lines(ukrainian), 3);
    EXPECT_TRUE(ukrainian.starts_with("Translate every word into Ukrainian. Use the established Ukrainian word"));
    EXPECT_TRUE(ukrainian.substr(ukrainian.rfind('\n') + 1).starts_with("Write in Ukrainian, not Russian:"));
    EXPECT_TRUE(
        prompts.targetLanguageRules("ru").ends_with("Ukrainian source text must be fully translated into "
                                                    "Russian."));
    // The rules name an unknown language by its key, the prompt by the whole code.
    const auto unknown = prompts.translationPrompts(request("x", "xx-YY"));
    EXPECT_NE(unknown.system.find("Target language: xx-YY\nTranslate every word into xx. "), std::string::npos);
}

TEST(Prompts, SharedDataGivesStylePromptsAndLanguageNames) {
    const auto shared = sharedDataWith({{"presets",
                                         {{"STYLE_PRESETS",
                                           {{"formal", {{"systemPrompt", "F"}, {"grammarPrompt", "G"}}},
                                            {"casual", {{"grammarPrompt", "only grammar"}}}}}}},
                                        {"interpreter", {{"LANGUAGE_NAMES_EN", {{"ru", "Russian"}}}}}});
    // "casual" has no systemPrompt and is left out of the map instead of getting an empty text,
    // which keeps the fallback to formal working for it. The grammarPrompt is not read here.
    const Prompts read(shared);
    EXPECT_EQ(read.stylePrompts, (std::map<std::string, std::string>{{"formal", "F"}}));
    EXPECT_EQ(read.languageNames, (std::map<std::string, std::string>{{"ru", "Russian"}}));

    // A string in place of a preset object and a number in place of a name are skipped without an
    // exception, so one bad entry leaves the maps usable.
    const Prompts misshapen(sharedDataWith({{"presets", {{"STYLE_PRESETS", {{"formal", "not an object"}}}}},
                                            {"interpreter", {{"LANGUAGE_NAMES_EN", {{"ru", 7}}}}}}));
    EXPECT_TRUE(misshapen.stylePrompts.empty());
    EXPECT_TRUE(misshapen.languageNames.empty());
}

TEST(Prompts, UntranslatedIssueJudgesScriptLettersAndLatinWords) {
    struct Case {
        const char* answer;
        const char* target;
        std::optional<UntranslatedIssue> issue;
    };
    using enum UntranslatedIssue;
    // Two Latin words in a row are an issue, while a single name, a file name or a mail address is
    // not. In the "new phone" case 20 of 28 letters are Cyrillic, so the answer counts as Russian
    // with words left over. "Привіт" has only six letters, too few for a share: its "і", which
    // Russian lacks, decides. The all-English answer is reported as wrongLanguage, not as
    // latinWords.
    const Case cases[] = {
        {"Новый iPhone уже в продаже у нас", "ru", std::nullopt},
        {"Купите new phone уже сегодня у нас", "ru", latinWords},
        {"Откройте файл readme.txt и прочитайте его", "ru", std::nullopt},
        {"Напишите на адрес user@example.com сегодня же вечером", "ru", std::nullopt},
        {"Привіт", "ru", wrongLanguage},
        {"This answer stayed in English entirely", "ru", wrongLanguage},
        {"Това е ъгъл на масата", "bg", std::nullopt},
        {"Това е ы на масата", "bg", wrongLanguage},
        {"Это ответ", "uk", wrongLanguage},
        {"Это ответ на русском языке для проверки", "en", wrongLanguage},
        {"Short русский", "en", std::nullopt},  // fewer than 20 letters: no share, and English has no letter test
        {" \n ", "ru", std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Prompts::untranslatedIssue(test.answer, test.target), test.issue) << test.answer;
}

// Spaces and digits are not counted: the second text has 10 Latin and 10 Cyrillic letters, so 10 /
// 20 = 0.5. Below 20 letters there is no value at all, which callers must tell apart from a share
// of 0.
TEST(Prompts, ScriptShareNeedsTwentyLetters) {
    EXPECT_EQ(Prompts::scriptShare("abcdefghijklmnopqrs", "ru"), std::nullopt);  // 19 letters
    EXPECT_EQ(Prompts::scriptShare("abcdefghij абвгдежзий 12345", "ru"), 0.5);
    EXPECT_EQ(Prompts::scriptShare("abcdefghij klmnopqrst", "xx"), 1.0);  // Latin for unknown codes
}

// The language is given by code and named through the table, as in the prompts.
TEST(Prompts, RemindersNameTheTargetLanguage) {
    EXPECT_EQ(prompts.untranslatedReminder(UntranslatedIssue::wrongLanguage, "de"),
              "Your previous answer was not entirely in German. Answer again, fully in German.");
    EXPECT_EQ(prompts.untranslatedReminder(UntranslatedIssue::latinWords, "ru"),
              "Your previous answer left English words untranslated. Answer again and translate every word into "
              "Russian, keeping only proper and brand names.");
}

TEST(Prompts, RussianLettersAreYeryEAndYoInEitherCase) {
    struct Case {
        std::string text;
        bool russian;
    };
    // Letters that Russian shares with other Cyrillic alphabets prove nothing, so a Ukrainian or
    // Bulgarian greeting gives false. One ы, э or ё is enough for true.
    for (const auto& [text, russian] : {
             Case{"мы", true},
             Case{"ЭТО", true},
             Case{"ёж", true},
             Case{"Ёлка", true},
             Case{"ВЫ", true},
             Case{"съезд", false},  // ъ is Bulgarian too
             Case{"Привіт, як справи?", false},
             Case{"Здравей 👋", false},
             Case{"yes 日本", false},
             Case{"", false},
         }) {
        EXPECT_EQ(Prompts::hasRussianLetters(text), russian) << text;
    }
}

}  // namespace
}  // namespace tolvex
