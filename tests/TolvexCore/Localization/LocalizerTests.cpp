#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "Localization/Localizer.hpp"

namespace tolvex {
namespace {

// German and Russian translate every English text, a plural form counting as translated when the language has the
// key's ".other" (German writes no "files.one" of its own).
const UITexts sampleTexts{
    {"en",
     {{"greet", "Hello, {name}!"},
      {"items.one", "{n} item"},
      {"items.other", "{n} items"},
      {"fallback.other", "{n} things"},
      {"files.one", "{n} file"},
      {"files.other", "{n} files"}}},
    {"de",
     {{"greet", "Hallo, {name}!"},
      {"items.one", "{n} Eintrag"},
      {"items.other", "{n} Einträge"},
      {"fallback.other", "{n} Dinge"},
      {"files.other", "{n} Dateien"}}},
    {"ru",
     {{"greet", "Привет, {name}!"},
      {"items.one", "{n} предмет"},
      {"items.other", "{n} шт."},
      {"fallback.other", "{n} вещей"},
      {"files.one", "{n} файл"},
      {"files.few", "{n} файла"},
      {"files.many", "{n} файлов"},
      {"files.other", "{n} файла"}}},
    {"ja", {{"greet", "こんにちは、{name}さん"}}},
};

TEST(Localizer, LooksUpTheCurrentLanguageThenEnglishThenTheKey) {
    Localizer german(sampleTexts, UILanguage::de);
    EXPECT_EQ(german.locale(), UILanguage::de);
    EXPECT_EQ(german.text("greet"), "Hallo, {name}!");
    EXPECT_EQ(german.text("files.one"), "{n} file");
    EXPECT_EQ(german.text("nowhere"), std::nullopt);
    EXPECT_TRUE(german.has("files.one"));
    EXPECT_FALSE(german.has("nowhere"));
    EXPECT_EQ(german("files.one"), "{n} file");
    EXPECT_EQ(german("nowhere"), "nowhere");
    EXPECT_EQ(german("nowhere.{name}", {{"name", "x"}}), "nowhere.x");

    // A language without a table of its own reads English.
    Localizer french(sampleTexts, UILanguage::fr);
    EXPECT_EQ(french.locale(), UILanguage::en);
    EXPECT_EQ(french("greet", {{"name", "Aiko"}}), "Hello, Aiko!");

    german.setLocale(UILanguage::en);
    EXPECT_EQ(german.locale(), UILanguage::en);
    EXPECT_EQ(german("greet", {{"name", "Ann"}}), "Hello, Ann!");
}

// A language asked for is the language in use only when its table translates every English text; a partial table
// would mix English texts with that language's numbers and language names, so the whole interface is English.
TEST(Localizer, APartlyTranslatedLanguageIsEnglishThroughout) {
    Localizer japanese(sampleTexts, UILanguage::ja);
    EXPECT_FALSE(japanese.translatesFully(UILanguage::ja));
    EXPECT_EQ(japanese.locale(), UILanguage::en);
    EXPECT_EQ(japanese("greet", {{"name", "Aiko"}}), "Hello, Aiko!");
    EXPECT_EQ(japanese.plural("items", 1234), "1,234 items");

    struct Case {
        const char* what;
        UITextTable german;
        UILanguage inUse;
    };
    const UITextTable english{{"a", "A"}, {"b.one", "one B"}, {"b.other", "{n} Bs"}};
    for (const Case& c : {Case{"every text", {{"a", "Ä"}, {"b.one", "ein B"}, {"b.other", "{n} Bs"}}, UILanguage::de},
                          Case{"a plural form through its .other", {{"a", "Ä"}, {"b.other", "{n} Bs"}}, UILanguage::de},
                          Case{"a form but no .other", {{"a", "Ä"}, {"b.one", "ein B"}}, UILanguage::en},
                          Case{"a text missing", {{"b.one", "ein B"}, {"b.other", "{n} Bs"}}, UILanguage::en},
                          Case{"an empty table", {}, UILanguage::en}}) {
        SCOPED_TRACE(c.what);
        const Localizer localizer(UITexts{{"en", english}, {"de", c.german}}, UILanguage::de);
        EXPECT_EQ(localizer.locale(), c.inUse);
        EXPECT_EQ(localizer.translatesFully(UILanguage::de), c.inUse == UILanguage::de);
        EXPECT_EQ(localizer.plural("b", 1500), c.inUse == UILanguage::de ? "1.500 Bs" : "1,500 Bs");
    }
    // Without English texts to compare with, any table of the language counts.
    EXPECT_EQ(Localizer(UITexts{{"de", {{"a", "Ä"}}}}, UILanguage::de).locale(), UILanguage::de);
    EXPECT_EQ(Localizer(UITexts{}, UILanguage::de).locale(), UILanguage::en);
}

TEST(Localizer, ReadsTheSharedDataShapeAndSkipsEntriesThatAreNotTexts) {
    auto texts = nlohmann::json::parse(R"({"en": {"a": "A", "n": 5}, "de": {"a": "Ä"}, "fr": "not a table"})");
    Localizer french(texts, UILanguage::fr);
    EXPECT_EQ(french("a"), "A");
    EXPECT_EQ(french("n"), "n");
    EXPECT_EQ(Localizer(texts, UILanguage::de)("a"), "Ä");
    EXPECT_EQ(Localizer(nlohmann::json::array(), UILanguage::en)("a"), "a");
}

// Tables handed over by pointer are read where they lie, by the localizer and each of its copies.
TEST(Localizer, SharedTablesAreReadWithoutACopy) {
    const auto tables = std::make_shared<const nlohmann::json>(
        nlohmann::json::parse(R"({"en": {"a": "A", "b": "B"}, "de": {"a": "Ä", "b": "Ö"}})"));
    const Localizer german(tables, UILanguage::de);
    const Localizer copy = german;
    EXPECT_EQ(&german.texts(), tables.get());
    EXPECT_EQ(&copy.texts(), tables.get());
    EXPECT_EQ(german.locale(), UILanguage::de);
    EXPECT_EQ(copy("b"), "Ö");
    EXPECT_EQ(Localizer(std::shared_ptr<const nlohmann::json>(), UILanguage::de)("a"), "a");
}

struct FillCase {
    const char* templateText;
    TextParams params;
    const char* expected;
};

class Placeholders : public testing::TestWithParam<FillCase> {};

// The template is a key no table knows, so the key itself is filled.
TEST_P(Placeholders, AreFilledOnlyWhenNamedAndWellFormed) {
    const auto& c = GetParam();
    EXPECT_EQ(Localizer(UITexts{}, UILanguage::en)(c.templateText, c.params), c.expected);
}

const char* hostTemplate = "Host {host} not found. Check the address.";

INSTANTIATE_TEST_SUITE_P(
    Cases, Placeholders,
    testing::Values(FillCase{hostTemplate, {{"host", "10.0.0.1"}}, "Host 10.0.0.1 not found. Check the address."},
                    FillCase{hostTemplate, {}, hostTemplate}, FillCase{hostTemplate, {{"other", "x"}}, hostTemplate},
                    FillCase{"{a} and {b", {{"a", "1"}, {"b", "2"}}, "1 and {b"},
                    FillCase{"{a} then { b", {{"a", "1"}, {"b", "2"}}, "1 then { b"},
                    FillCase{"{a b}", {{"a b", "x"}}, "{a b}"}, FillCase{"{{a}}", {{"a", "1"}, {"{a", "2"}}, "{{a}}"},
                    FillCase{"}{a}{a}", {{"a", "1"}}, "}11"}, FillCase{"{größe_2}", {{"größe_2", "7"}}, "7"},
                    FillCase{"{a-b}", {{"a-b", "x"}}, "{a-b}"}, FillCase{"{a}", {{"a", "{a}"}}, "{a}"},
                    FillCase{"{x}{y}", {{"x", "{y}"}, {"y", "2"}}, "{y}2"}, FillCase{"", {{"a", "1"}}, ""}));

struct PluralCase {
    UILanguage language;
    const char* key;
    std::int64_t count;
    TextParams params;
    const char* expected;
};

class Plurals : public testing::TestWithParam<PluralCase> {};

TEST_P(Plurals, PickTheFormOfTheCountsCategory) {
    const auto& c = GetParam();
    EXPECT_EQ(Localizer(sampleTexts, c.language).plural(c.key, c.count, c.params), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Plurals,
                         testing::Values(PluralCase{UILanguage::ru, "files", 21, {}, "21 файл"},
                                         PluralCase{UILanguage::ru, "files", 22, {}, "22 файла"},
                                         PluralCase{UILanguage::ru, "files", 25, {}, "25 файлов"},
                                         PluralCase{UILanguage::ru, "files", 11, {}, "11 файлов"},
                                         PluralCase{UILanguage::en, "items", 0, {}, "0 items"},
                                         PluralCase{UILanguage::en, "items", -1, {}, "-1 item"},
                                         // "n" is written as the language writes numbers, unless the caller gives it.
                                         PluralCase{UILanguage::en, "items", 1234, {}, "1,234 items"},
                                         PluralCase{UILanguage::de, "items", 1234, {}, "1.234 Einträge"},
                                         PluralCase{UILanguage::en, "items", 1234, {{"n", "many"}}, "many items"},
                                         // A missing form falls back to ".other", then to that key's name.
                                         PluralCase{UILanguage::en, "fallback", 1, {}, "1 things"},
                                         PluralCase{UILanguage::en, "missing", 1, {}, "missing.other"},
                                         PluralCase{UILanguage::ru, "items", 3, {}, "3 шт."},
                                         // Japanese is not fully translated: English forms and numbers.
                                         PluralCase{UILanguage::ja, "files", 1, {}, "1 file"}));

}  // namespace
}  // namespace tolvex
