/*
 * Checks how languages are named, sorted and offered for choice in the language of the interface.
 * FakeContext supplies the two inputs that matter, a locale tag and a language table. The names
 * come from the locale data for that tag first, then from the table, and last from the bare code.
 * languageItems sorts the named table and leaves out excepted codes, and languageOptions turns the
 * result into menu entries, with an automatic choice in front if one is asked for.
 */
#include <gtest/gtest.h>

#include "Kit/Text/LanguageNames.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "kit_gallery/SampleContext.hpp"

namespace tolvex {
namespace {

// The kit's view of the app with a language table and an interface language of the test's choosing.
class FakeContext : public KitContext {
public:
    FakeContext(std::string tag, std::vector<Language> languages)
        : tag_(std::move(tag)), languages_(std::move(languages)) {}

    // This stays English with no texts whatever the tag is, so a Russian or German name in the
    // tests must come from localeTag().
    const Localizer& t() const override { return t_; }
    std::string localeTag() const override { return tag_; }
    // Hands out a reference to the member, valid as long as the context is. Several tests pass a
    // temporary context, which lives until the end of the full expression.
    const std::vector<Language>& languages() const override { return languages_; }
    std::string site() const override { return "https://tolvex.example"; }
    void openURL(const std::string&) override {}

private:
    Localizer t_{UITexts{}, UILanguage::en};
    std::string tag_;
    std::vector<Language> languages_;
};

// Reduces items to their codes, so that a test can compare order and selection without spelling
// names and flags.
std::vector<std::string> codes(const std::vector<LanguageItem>& items) {
    std::vector<std::string> codes;
    for (const auto& item : items) codes.push_back(item.code);
    return codes;
}

TEST(LanguageNames, NamesComeFromTheInterfaceLanguageUpperCasedAtTheFront) {
    const std::vector<Language> table{{"de", "German", "🇩🇪"}};
    struct Case {
        const char* tag;
        const char* code;
        const char* name;
    };
    // The table's "German" is not used for ru-RU because the locale data has a name. "fr" is not
    // in the table at all and is still named, while "xq" falls through both and comes back as its
    // own code.
    const Case cases[] = {
        {"ru-RU", "de", "Немецкий"},  // ICU writes "немецкий"
        {"en-US", "de", "German"},   {"de-DE", "fr", "Französisch"},
        {"ja-JP", "de", "ドイツ語"}, {"ru-RU", "xq", "xq"},  // neither ICU nor the table knows it
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(LanguageNames::inInterface(entry.code, FakeContext(entry.tag, table)), entry.name) << entry.tag;
    }
}

TEST(LanguageNames, UnknownToTheLocaleDataTheTableNamesItWithoutAnEmojiFlag) {
    // A flag made of emoji is dropped from the table's name, but "ZZ" is plain letters and stays
    // in front of it: "ZZ Zed".
    const FakeContext context("en-US", {{"xq", "Quenya", "🇶🇶"}, {"xz", "Zed", "ZZ"}, {"xy", "Why", "  🏳️ "}});
    EXPECT_EQ(LanguageNames::inInterface("xq", context), "Quenya");
    EXPECT_EQ(LanguageNames::inInterface("xz", context), "ZZ Zed");
    EXPECT_EQ(LanguageNames::inInterface("XQ", context), "XQ");  // codes are compared exactly
}

TEST(LanguageNames, PlainDropsLeadingFlagsEmojiAndSpaces) {
    struct Case {
        const char* text;
        const char* plain;
    };
    // Dropping stops at the first character that is neither emoji nor space, so the flag after
    // "DE" stays. Trimming takes a tab at the end but leaves a line break there.
    const Case cases[] = {
        {"🇩🇪 Deutsch", "Deutsch"},
        {" 🇺🇦🙂 Українська\t", "Українська"},
        {"🇯🇵🇯🇵 ", ""},
        {"☺️ Smile", "☺️ Smile"},  // emoji only through a variation selector: kept, and so is the rest
        {"DE 🇩🇪 Deutsch", "DE 🇩🇪 Deutsch"},
        {"\u00A0\u3000Deutsch", "Deutsch"},  // not dropped as a flag, but trimmed as space
        {"  English\n", "English\n"},
    };
    for (const auto& entry : cases) EXPECT_EQ(LanguageNames::plain(entry.text), entry.plain) << entry.text;
}

TEST(LanguageNames, ItemsSortByNameInTheInterfaceLanguageAndSkipExceptedCodes) {
    const std::vector<Language> table{
        {"en", "English", "🇬🇧"}, {"de", "German", "🇩🇪"}, {"ru", "Russian", "🇷🇺"}, {"es", "Spanish", "🇪🇸"}};
    // In Russian: Английский, Испанский, Немецкий, Русский.
    const auto items = languageItems(FakeContext("ru-RU", table), {});
    // The order follows the Russian names and not the codes or the table, so "es" (Испанский)
    // comes before "de" (Немецкий).
    EXPECT_EQ(codes(items), (std::vector<std::string>{"en", "es", "de", "ru"}));
    EXPECT_EQ(items.front(), (LanguageItem{"en", "Английский", "🇬🇧"}));
    // In German: Deutsch, Englisch, Russisch, Spanisch.
    EXPECT_EQ(codes(languageItems(FakeContext("de-DE", table), {})),
              (std::vector<std::string>{"de", "en", "ru", "es"}));
    // Codes are matched with their case, so "EN" does not remove "en", and a code missing from the
    // table has no effect.
    EXPECT_EQ(codes(languageItems(FakeContext("ru-RU", table), {"EN", "xx"})),
              (std::vector<std::string>{"en", "es", "de", "ru"}));
    EXPECT_EQ(codes(languageItems(FakeContext("ru-RU", table), {"en", "ru"})), (std::vector<std::string>{"es", "de"}));
    EXPECT_TRUE(languageItems(FakeContext("ru-RU", table), {"en", "de", "ru", "es"}).empty());
    EXPECT_TRUE(languageItems(FakeContext("ru-RU", {}), {}).empty());
}

TEST(LanguageNames, EqualNamesKeepTheTableOrder) {
    // The x codes have no name in the locale data, so all three take the table's "Same". Keeping
    // xb before xa shows that the code does not break the tie.
    const std::vector<Language> table{{"xb", "Same", ""}, {"xa", "Same", ""}, {"xc", "Same", ""}, {"de", "German", ""}};
    EXPECT_EQ(codes(languageItems(FakeContext("en-US", table), {})),
              (std::vector<std::string>{"de", "xb", "xa", "xc"}));
}

TEST(LanguageNames, OptionsPutTheAutomaticChoiceAndASeparatorBeforeTheLanguages) {
    const std::vector<Language> table{{"en", "English", "🇬🇧"}, {"ru", "Russian", "🇷🇺"}, {"ja", "Japanese", "🇯🇵"}};
    const FakeContext russian("ru-RU", table);
    const auto options = languageOptions(russian, "Автоматически", {"EN"});
    // "EN" excepts nothing, so three languages follow the automatic choice and the separator: 2 +
    // 3 = 5.
    ASSERT_EQ(options.size(), 5u);
    EXPECT_EQ(options[0].kind, DSOptionKind::item);
    EXPECT_EQ(options[0].value, "auto");
    EXPECT_EQ(options[0].title, "Автоматически");
    EXPECT_EQ(options[0].icon, "sparkles");
    EXPECT_EQ(options[1].kind, DSOptionKind::separator);
    // In Russian: Английский, Русский, Японский.
    const char* expected[][3] = {{"en", "Английский", "🇬🇧"}, {"ru", "Русский", "🇷🇺"}, {"ja", "Японский", "🇯🇵"}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Skips the automatic choice and the separator, which take indexes 0 and 1.
        const auto& option = options[i + 2];
        EXPECT_EQ(option.kind, DSOptionKind::item);
        EXPECT_EQ(option.value, expected[i][0]);
        EXPECT_EQ(option.title, expected[i][1]);
        EXPECT_EQ(option.flag, expected[i][2]);
        EXPECT_TRUE(option.enabled);
        EXPECT_FALSE(option.icon || option.detail);
    }

    const auto withoutAuto = languageOptions(russian, std::nullopt, {"ru"});
    // With no title for the automatic choice its separator goes too, leaving three languages less
    // the excepted "ru".
    ASSERT_EQ(withoutAuto.size(), 2u);
    EXPECT_EQ(withoutAuto[0].value, "en");
    EXPECT_EQ(withoutAuto[1].value, "ja");
    // Excepting every language, or having none, leaves the automatic choice and its separator.
    for (const auto& context : {russian, FakeContext("ru-RU", {})}) {
        const auto onlyAuto = languageOptions(context, "Auto", {"en", "ru", "ja"});
        ASSERT_EQ(onlyAuto.size(), 2u);
        EXPECT_EQ(onlyAuto[0].value, "auto");
        EXPECT_EQ(onlyAuto[1].kind, DSOptionKind::separator);
    }
    // No languages and no automatic choice give an empty list, with no stray separator.
    EXPECT_TRUE(languageOptions(FakeContext("ru-RU", {}), std::nullopt, {}).empty());
}

TEST(LanguageNames, TheSampleContextNamesItsLanguagesInEnglish) {
    SampleContext context;
    const auto items = languageItems(context, {});
    // Nothing is excepted, so each language of the table must come back as one item, even if its
    // name had to come from a fallback.
    ASSERT_EQ(items.size(), context.languages().size());
    for (const auto& item : items) EXPECT_FALSE(item.name.empty()) << item.code;
}

}  // namespace
}  // namespace tolvex
