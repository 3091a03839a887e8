/*
 * Checks the two texts that tell which languages dictation listens for: a short label and a full
 * sentence. Both are worked out from a settings map and the interface language of an app state.
 * That language comes from the `TOLVEX_UI_LANGUAGE` switch, which each test sets before it calls
 * `make()`.
 */
#include <gtest/gtest.h>

#include "PageKit/SDictation.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

using SDictationTest = test::AppStateFixture;

// The extra languages repeat the main one, German, which must be neither counted nor listed twice:
// three entries give "+ 2".
const SettingsMap germanWithExtras{{"dictationLanguage", "de"},
                                   {"dictationExtraLanguages", nlohmann::json::array({"de", "en", "fr"})}};

TEST_F(SDictationTest, TheLabelNamesTheMainLanguageAndCountsTheOthers) {
    switches({{"TOLVEX_UI_LANGUAGE", "en"}});
    const auto state = make();
    struct Row {
        SettingsMap values;
        const char* label;
    };
    // The number is the extra languages without the main one, and at zero the suffix goes: "de"
    // with only "de" extra is plain "German". One wrong entry voids the whole list, so "en" and 4
    // give "German", not "German + 1". When the main language is open, the extras are ignored.
    const std::vector<Row> rows{
        {germanWithExtras, "German + 2"},
        {{{"dictationLanguage", "de"}}, "German"},
        {{{"dictationLanguage", "de"}, {"dictationExtraLanguages", nlohmann::json::array({"de"})}}, "German"},
        {{{"dictationLanguage", "fr"}, {"dictationExtraLanguages", nlohmann::json::array({"en"})}}, "French + 1"},
        // Extra languages that are not a list of texts count as none.
        {{{"dictationLanguage", "de"}, {"dictationExtraLanguages", "en"}}, "German"},
        {{{"dictationLanguage", "de"}, {"dictationExtraLanguages", nlohmann::json::array({"en", 4})}}, "German"},
        // Any language: "auto", missing or not a text.
        {{{"dictationLanguage", "auto"}, {"dictationExtraLanguages", nlohmann::json::array({"en"})}}, "Any language"},
        {{}, "Any language"},
        {{{"dictationLanguage", 5}}, "Any language"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(SDictation::languagesLabel(rows[i].values, state->ui()), rows[i].label) << "row " << i;
}

TEST_F(SDictationTest, TheSentenceListsTheLanguagesAsTheInterfaceLanguageWritesThemInASentence) {
    translatedAsEnglish = {"de", "tr"};  // their names and lists, with English words
    // English is the main language and also third among the extras. It is left out there and the
    // others keep their order: German, French, Spanish.
    const SettingsMap three{{"dictationLanguage", "en"},
                            {"dictationExtraLanguages", nlohmann::json::array({"de", "fr", "en", "es"})}};
    struct Row {
        const char* language;
        SettingsMap values;
        const char* sentence;
    };
    // The joining follows the interface language too: English puts a comma before the last of
    // three names, German does not, and two names take no comma. Without a main language the extra
    // "de" is not mentioned.
    const std::vector<Row> rows{
        {"en", germanWithExtras, "Dictation recognises German, and also English and French."},
        {"en", three, "Dictation recognises English, and also German, French, and Spanish."},
        {"en", {{"dictationLanguage", "fr"}}, "Dictation recognises French."},
        {"en",
         {{"dictationExtraLanguages", nlohmann::json::array({"de"})}},
         "Dictation recognises whichever language you speak."},
        {"de", three, "Dictation recognises Englisch, and also Deutsch, Französisch und Spanisch."},
        // Russian writes language names in lower case inside a sentence; English, German and Turkish (its dotted
        // capital I) capitalise them.
        {"ru", germanWithExtras, "Диктовка распознаёт немецкий, а также английский и французский."},
        {"tr", {{"dictationLanguage", "en"}}, "Dictation recognises İngilizce."},
    };
    for (const auto& row : rows) {
        // The language is switched before the state is made, so each row gets a state of its own.
        switches({{"TOLVEX_UI_LANGUAGE", row.language}});
        const auto state = make();
        EXPECT_EQ(SDictation::languagesDesc(row.values, state->ui()), row.sentence) << row.language;
    }
}

}  // namespace
}  // namespace tolvex
