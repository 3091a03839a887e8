/*
 * Two tables of cases check what the main window works out from stored settings and typed text:
 * the short list of recent target languages and the guess at a text's language. The first test
 * fills a settings map by hand and sends it through SettingsStore::list into
 * RecentTargets::remembered, so a malformed stored value is tested across both calls.
 */
#include <gtest/gtest.h>

#include "Localization/Language.hpp"
#include "MainWindow/RecentTargets.hpp"
#include "PageKit/DetectedSource.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex::test {
namespace {

using Codes = std::vector<std::string>;

TEST(RecentTargets, PutTheTargetFirstAndKeepFour) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> stored;
        std::string code;
        Codes expected;
    };
    const Case cases[] = {
        {"a new code pushes the oldest out", nlohmann::json{"fr", "de", "es", "it"}, "pt", {"pt", "fr", "de", "es"}},
        {"a known code moves to the front", nlohmann::json{"fr", "de", "es", "it"}, "es", {"es", "fr", "de", "it"}},
        {"missing", std::nullopt, "pt", {"pt"}},
        {"a text", nlohmann::json("fr"), "pt", {"pt"}},
        {"a list with a number", nlohmann::json{1, "fr"}, "pt", {"pt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsMap values;
        // With nothing stored the key stays absent, which is another case than a value of the
        // wrong type; both must end as the new code alone.
        if (c.stored) values["recentTargets"] = *c.stored;
        EXPECT_EQ(RecentTargets::remembered(SettingsStore::list(values, SettingsKeys::recentTargets), c.code),
                  c.expected);
    }
}

TEST(DetectedSource, NamesAListedLanguageOfTwelveCharactersOrMore) {
    const std::vector<Language> languages{{"en", "English", ""}, {"ru", "Russian", ""}};
    const LanguageRecognizer& cld2 = defaultLanguageRecognizer();
    struct Case {
        const char* name;
        std::string source;
        std::optional<std::string> expected;
    };
    // The first text has 15 characters with its outer blanks and 11 without, so the row expects
    // blanks at the ends not to count towards the twelve.
    const Case cases[] = {
        {"eleven characters", "  Hello world \n", std::nullopt},
        {"English sentences", "The weather is lovely today. We are going to the park after lunch.", "en"},
        {"Russian sentences", "Сегодня прекрасная погода. После обеда мы пойдём гулять в парк.", "ru"},
        {"a language outside the list", "Das Wetter ist heute wunderschön. Nach dem Mittagessen gehen wir in den Park.",
         std::nullopt},
        {"no letters", "1234567890 1234567890", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectedSource(c.source, languages, cld2), c.expected);
    }
}

}  // namespace
}  // namespace tolvex::test
