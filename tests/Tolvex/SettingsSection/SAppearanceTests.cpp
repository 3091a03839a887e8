/*
 * Checks the appearance settings from three sides: what the controls show, what config.json holds
 * and what the settings draft still keeps as an edit. A test starts the application state from a
 * given config, builds the page over that state, finds controls by type or object name, acts on
 * them and reads all three back. Tests about languages set the system's language in the
 * environment before starting, and replace the shared data where they need another list of
 * languages. Writes are made to fail by putting a directory where config.json belongs. Skin and
 * layout direction belong to the whole process, so they outlast a state and are reset after each
 * test.
 */
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "SettingsSection/AppearanceChoices.hpp"
#include "SettingsSection/SAppearance.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SSkinCard.hpp"
#include "SettingsSection/STranslate.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The preferred languages of a system whose first one is `language`.
ScopedDebugEnvironment systemPreferring(const char* language) {
    // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so a value from the machine
    // running the test would win if they were left alone. Callers keep the returned object in a
    // local for as long as the language has to count.
    return ScopedDebugEnvironment{
        {"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", language}};
}

// The helpers look controls up anew at each call instead of keeping pointers, so they stay right
// when a test starts another state or builds another page.
class SAppearanceTest : public SettingsPageFixture {
protected:
    // Tests here choose graphite and switch to right-to-left; without this reset the next test in
    // the same process would begin with those values.
    ~SAppearanceTest() override {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::setCurrent(Skin::aurora);
    }

    // The shipped shared data with the interface languages `locales` under "locales".
    std::function<void(AppEnvironment&)> withLocales(const json& locales) {
        // The closure keeps its own copy of `locales`, since callers pass a temporary. The shared
        // data is copied, changed and replaced as a whole, so the rest of it stays as shipped.
        return [this, locales](AppEnvironment& made) {
            json root = made.shared->root();
            root["locales"] = locales;
            made.shared = sharedOf(root);
        };
    }
    // For {"en", "English"} this gives {"LOCALES": [{"code": "en", "name": "English"}]}. Starting
    // from json::array() keeps the value a list even with no languages, where a default json would
    // stay null.
    static json offered(std::initializer_list<std::pair<const char*, const char*>> languages) {
        json list = json::array();
        for (const auto& [code, name] : languages) list.push_back({{"code", code}, {"name", name}});
        return {{"LOCALES", list}};
    }

    // Relies on the theme being the first segmented control on the page. Its segments count from
    // 0: pressing 1 stores "light" and 2 stores "dark".
    ASegBase* theme() { return controls<ASegBase>().at(0); }
    // Segments are named "segment:" plus their label in the interface language, so expected values
    // have to be built with t(). "none" cannot be mistaken for such a name.
    std::string chosenTheme() {
        for (ASegment* segment : theme()->segments())
            if (segment->selected()) return segment->objectName().toStdString();
        return "none";
    }
    // Collects every selected card instead of stopping at the first, so comparing with a
    // one-element list also fails when two cards are selected at once.
    std::vector<std::string> selectedSkins() {
        std::vector<std::string> selected;
        for (SSkinCard* card : controls<SSkinCard>())
            if (card->selected()) selected.push_back(card->objectName().toStdString());
        return selected;
    }
    // Takes the bare skin name, as stored under "uiSkin", and gives null when the page has no card
    // for it.
    SSkinCard* card(const std::string& skin) {
        for (SSkinCard* found : controls<SSkinCard>())
            if (found->objectName().toStdString() == "skin." + skin) return found;
        return nullptr;
    }
    // The page's dropdowns, in order: the interface language and the two opacities (a search by type finds them all,
    // their templates sharing the base's meta-object).
    ADropdownBase* dropdown(int index) { return controls<ADropdownBase>().at(std::size_t(index)); }
    ADropdownBase* language() { return dropdown(0); }
    // The order is "hudOpacity", then "cardOpacity"; expected pairs such as {"95 %", "100 %"}
    // follow it.
    std::vector<std::string> opacities() { return {dropdown(1)->title(), dropdown(2)->title()}; }
    // A page may hold other notes, so the restart note is recognised by its text in the current
    // interface language, not by the mere presence of a note.
    bool restartNote() {
        for (SNote* note : controls<SNote>())
            if (note->textView()->document().toPlainText().toStdString() ==
                state->ui().t()("settings.uiLanguageRestart"))
                return true;
        return false;
    }
    // Reads the texts of the state that exists at the moment of the call, so after another start
    // the same key may give another language.
    std::string t(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }
};

TEST_F(SAppearanceTest, EachRowShowsItsFallbackForAValueAbsentOrOfAnotherType) {
    struct Row {
        const char* name;
        json config;
        std::string theme, skin;
        std::vector<std::string> opacities;
    };
    // These labels are built before the loop starts its own states, so they need the state the
    // fixture already holds and an interface language that does not change from row to row. The
    // opacities snap to a grid of 0.05 between 0.3 and 1.0: 0.62 is nearer to 0.60 than to 0.65,
    // 0.1 rises to 0.30, 1.5 drops to 1.00, and 0.375, halfway between two steps, goes to 0.35.
    const std::vector<Row> rows{
        {"nothing stored", json::object(), "segment:" + t("s.ap.system"), "skin.aurora", {"95 %", "100 %"}},
        {"values of other types",
         {{"theme", 5}, {"uiSkin", 2}, {"dockIcon", true}, {"hudOpacity", "0.5"}, {"cardOpacity", "full"}},
         "segment:" + t("s.ap.system"),
         "skin.aurora",
         {"95 %", "100 %"}},
        {"an unknown skin, opacities off the grid",
         {{"theme", "dark"}, {"uiSkin", "purple"}, {"dockIcon", "screen"}, {"hudOpacity", 0.62}, {"cardOpacity", 0.1}},
         "segment:" + t("settings.themeDark"),
         "skin.aurora",
         {"60 %", "30 %"}},
        {"opacities above the grid and between two steps",
         {{"uiSkin", "graphite"}, {"dockIcon", "always"}, {"hudOpacity", 1.5}, {"cardOpacity", 0.375}},
         "segment:" + t("s.ap.system"),
         "skin.graphite",
         {"100 %", "35 %"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.config);
        // Taken after start and before the page is built, so a difference at the end can only come
        // from showing the page.
        const json before = config();
        page<SAppearance>(state->ui(), state->settings(), state->shared());
        EXPECT_EQ(chosenTheme(), row.theme);
        EXPECT_EQ(selectedSkins(), std::vector<std::string>{row.skin});
        EXPECT_EQ(language()->title(), t("s.ap.asSystem", {{"language", "English"}}));
        EXPECT_EQ(opacities(), row.opacities);
        // Whatever "dockIcon" holds, no control offers the taskbar entry: the taskbar lists the app's windows itself.
        EXPECT_EQ(controls<ADropdownBase>().size(), 3U);
        // Showing a value writes nothing.
        EXPECT_EQ(config(), before);
    }
}

TEST_F(SAppearanceTest, TheOpacitiesRunInFifteenStepsAndAPickStoresTheNumber) {
    // From 0.30 to 1.00 in steps of 0.05 makes (1.00 - 0.30) / 0.05 + 1 = 15 values; index 13 is
    // 0.30 + 13 * 0.05 = 0.95, the value shown when no HUD opacity is stored.
    const auto& offered = AppearanceChoices::opacities();
    ASSERT_EQ(offered.size(), 15U);
    EXPECT_DOUBLE_EQ(offered.front(), 0.3);
    EXPECT_DOUBLE_EQ(offered[13], 0.95);
    EXPECT_DOUBLE_EQ(offered.back(), 1.0);
    start();
    page<SAppearance>(state->ui(), state->settings(), state->shared());
    ADropdownBase* hud = dropdown(1);
    const auto titles = popupTitles(*hud);
    ASSERT_EQ(titles.size(), 15U);
    EXPECT_EQ(titles.front(), "30 %");
    EXPECT_EQ(titles[7], "65 %");
    EXPECT_EQ(titles.back(), "100 %");
    // The title "45 %" has to end up as the number 0.45, not as text: a text under this key counts
    // as absent and would show the fallback again. The other opacity keeps its 100 %.
    ASSERT_TRUE(pickInPopup(*hud, "45 %"));
    EXPECT_DOUBLE_EQ(config()["hudOpacity"].get<double>(), 0.45);
    EXPECT_EQ(opacities(), (std::vector<std::string>{"45 %", "100 %"}));
}

// The theme and the skin are stored and taken as stored at once, by a draft that saves each change and by one that
// waits for its save alike, and the running app takes them up.
TEST_F(SAppearanceTest, TheThemeAndSkinAreStoredAndAppliedAtOnce) {
    for (const bool autosaving : {true, false}) {
        SCOPED_TRACE(autosaving ? "autosaving draft" : "draft that waits");
        start();
        // Replaces the draft before the page is built, so that the page edits this one. Without
        // autosaving an ordinary edit would wait for save(), which makes the empty changes() below
        // meaningful.
        if (!autosaving) draft = std::make_unique<SettingsDraft>(state->settings());
        // Forgets the calls made while starting, so the appearance found below was applied by the
        // press.
        calls.appearances.clear();
        page<SAppearance>(state->ui(), state->settings(), state->shared());

        theme()->press(2);
        EXPECT_EQ(config()["theme"], "dark");
        EXPECT_TRUE(draft->changes().empty());
        ASSERT_FALSE(calls.appearances.empty());
        EXPECT_EQ(calls.appearances.back(), Appearance::dark);
        EXPECT_EQ(chosenTheme(), "segment:" + t("settings.themeDark"));

        card("graphite")->click();
        EXPECT_EQ(config()["uiSkin"], "graphite");
        EXPECT_TRUE(draft->changes().empty());
        // The skin has to arrive both in the process-wide current skin and in the state's own ui;
        // checking one would miss the other falling behind.
        EXPECT_EQ(Skins::current(), Skin::graphite);
        EXPECT_EQ(state->ui().skin(), Skin::graphite);
        EXPECT_EQ(selectedSkins(), std::vector<std::string>{"skin.graphite"});
        // The card already chosen stores and applies its skin again, changing nothing.
        card("graphite")->click();
        EXPECT_EQ(selectedSkins(), std::vector<std::string>{"skin.graphite"});
        EXPECT_EQ(Skins::current(), Skin::graphite);
    }
}

TEST_F(SAppearanceTest, AChoiceTheFileDoesNotTakeStaysAnEditForTheNextWrite) {
    for (const bool autosaving : {true, false}) {
        SCOPED_TRACE(autosaving ? "autosaving draft" : "draft that waits");
        start();
        if (!autosaving) draft = std::make_unique<SettingsDraft>(state->settings());
        page<SAppearance>(state->ui(), state->settings(), state->shared());
        const fs::path file = support() / "config.json";
        fs::remove(file);
        // A directory in the file's place makes the write fail. The child inside it matters: a
        // plain remove works on an empty directory but not on one with content.
        fs::create_directories(file / "inside");

        card("indigo")->click();
        // The failed choice stays in the draft, and the card still shows as selected because the
        // page shows the draft's values over the stored ones.
        EXPECT_EQ(draft->changes(), (SettingsMap{{"uiSkin", "indigo"}}));
        EXPECT_EQ(selectedSkins(), std::vector<std::string>{"skin.indigo"});
        // Only the autosaving draft reports a failure here; the waiting one keeps the edit without
        // reporting any.
        EXPECT_EQ(draft->saveFailure().has_value(), autosaving);

        fs::remove_all(file);
        // With the path free again, a different change is made on purpose: the pending skin has to
        // be written along with the theme. The waiting draft needs its save() for that.
        theme()->press(1);
        if (!autosaving) draft->save();
        EXPECT_TRUE(draft->changes().empty());
        EXPECT_EQ(config()["uiSkin"], "indigo");
        EXPECT_EQ(config()["theme"], "light");
    }
}

// In the main window's settings the section's strip says that the skin could not be stored.
TEST_F(SAppearanceTest, ASkinTheFileDoesNotTakeIsSaidAboveTheSection) {
    start();
    MainView view(
        state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
        MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
    // The view is given a size and shown because the card lookup below asks isVisible(), which is
    // false for anything inside a hidden window.
    view.resize(1366, 768);
    view.show();
    state->workspace().openSettings(SettingsSection::appearance, std::nullopt);
    QApplication::processEvents();
    auto* settings = qobject_cast<SettingsPage*>(view.content());
    ASSERT_TRUE(settings);
    // Looks for a strip that is not hidden within the settings page. Existence alone would not do,
    // since findChildren also returns hidden widgets.
    const auto strip = [&] {
        for (auto* found : settings->findChildren<AStrip*>())
            if (found->isVisibleTo(settings)) return true;
        return false;
    };
    // Makes sure that no strip shows beforehand, so the one found after the click comes from the
    // failed write.
    EXPECT_FALSE(strip());
    const fs::path file = support() / "config.json";
    fs::remove(file);
    fs::create_directories(file / "inside");
    SSkinCard* graphite = nullptr;
    for (auto* found : settings->findChildren<SSkinCard*>())
        if (found->isVisible() && found->skin() == Skin::graphite) graphite = found;
    ASSERT_TRUE(graphite);
    graphite->click();
    QApplication::processEvents();
    EXPECT_TRUE(strip());
    // The settings page works on a draft of its own, not on the fixture's, so the kept edit has to
    // be looked for there.
    EXPECT_EQ(settings->draft().changes(), (SettingsMap{{"uiSkin", "graphite"}}));
    fs::remove_all(file);
}

TEST_F(SAppearanceTest, TheLanguageRowOffersTheSharedDataListAfterTheSystemsLanguage) {
    struct Row {
        const char* name;
        const char* system;
        std::optional<json> locales;
        const char* systemName;           // the name the first choice gives the system's language
        std::vector<std::string> titles;  // the other choices' titles, the separator's empty
    };
    const json both = offered({{"en", "English"}, {"ru", "Русский"}});
    // The name in the first choice is that of the language the interface really takes. A Russian
    // system gives "Русский" only while the list offers Russian; otherwise it is "English". A
    // missing or malformed list leaves just the first choice and the separator, whose title is
    // empty.
    const std::vector<Row> rows{
        {"English and Russian, an English system", "en_US.UTF-8", both, "English", {"", "English", "Русский"}},
        {"a Russian system", "ru_RU.UTF-8", both, "Русский", {"", "English", "Русский"}},
        {"a system language the list lacks", "ru_RU.UTF-8", offered({{"en", "English"}}), "English", {"", "English"}},
        {"no list", "ru_RU.UTF-8", std::nullopt, "English", {""}},
        {"a list of another type", "en_US.UTF-8", json{{"LOCALES", "en"}}, "English", {""}},
        {"an entry that is not all texts",
         "en_US.UTF-8",
         json{{"LOCALES", {{{"code", "en"}, {"name", 1}}}}},
         "English",
         {""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Has to be set before start, so that the state is made under this system language, and it
        // lasts until the end of the iteration.
        const auto system = systemPreferring(row.system);
        start(json::object(), [&](AppEnvironment& made) {
            json root = made.shared->root();
            // Drops the shipped list first; otherwise the row without a list would silently test
            // the shipped one.
            root.erase("locales");
            if (row.locales) root["locales"] = *row.locales;
            made.shared = sharedOf(root);
        });
        const auto choices = AppearanceChoices::languageChoices(state->ui(), state->shared(), "s.ap.asSystem", true);
        // The first choice reads in the interface language, which follows the system's.
        std::vector<std::string> titles{t("s.ap.asSystem", {{"language", row.systemName}})};
        titles.insert(titles.end(), row.titles.begin(), row.titles.end());
        std::vector<std::string> shown;
        for (const auto& choice : choices) shown.push_back(choice.title);
        EXPECT_EQ(shown, titles);
        // Stops the test here if entries are missing, because the two checks below index the list
        // directly.
        ASSERT_GE(choices.size(), 2U);
        EXPECT_EQ(choices[0].value, "system");
        EXPECT_EQ(choices[1].kind, DSOptionKind::separator);
    }

    // A pick goes through the draft.
    const auto system = systemPreferring("en_US.UTF-8");
    start(json::object(), withLocales(offered({{"en", "English"}, {"ru", "Русский"}})));
    page<SAppearance>(state->ui(), state->settings(), state->shared());
    // The choice is picked by the name the list gives it, while its code "ru" is what gets stored.
    ASSERT_TRUE(pickInPopup(*language(), "Русский"));
    EXPECT_EQ(config()["uiLanguage"], "ru");
    EXPECT_EQ(language()->title(), "Русский");
}

// A stored language the app does not translate fully (a profile from a build with more languages, a hand edit, a
// table still missing texts) shows in English throughout: texts, numbers and language names, so that searching a
// language by its English name finds it; the row names English rather than nothing.
TEST_F(SAppearanceTest, AStoredLanguageNotFullyTranslatedShowsEnglishThroughout) {
    const auto system = systemPreferring("en_US.UTF-8");
    struct Row {
        const char* what;
        const char* stored;
        const char* missingKey;  // dropped from the Russian table; none: the shipped table
    };
    // The second row drops a single key from the Russian table, which is enough for the whole
    // language to fall back to English.
    for (const Row& row :
         {Row{"a language without texts", "de", nullptr}, Row{"a partly translated language", "ru", "s.tr.target"}}) {
        SCOPED_TRACE(row.what);
        start(json{{"uiLanguage", row.stored}}, [&](AppEnvironment& made) {
            json root = made.shared->root();
            root["locales"] = offered({{"en", "English"}, {"ru", "Русский"}});
            if (row.missingKey) root["i18n"]["ru"].erase(row.missingKey);
            made.shared = sharedOf(root);
        });
        // Expected texts come from the same tables read as English, so rewording a text does not
        // break the test.
        const Localizer english(state->ui().t().texts(), UILanguage::en);
        EXPECT_EQ(state->ui().t().locale(), UILanguage::en);
        EXPECT_EQ(state->ui().t()("settings.uiLanguage"), english("settings.uiLanguage"));
        EXPECT_EQ(state->ui().t()("ws.set.appearance"), english("ws.set.appearance"));
        // German and Russian both write this number with a comma, so the point shows that number
        // formatting follows the fallback too.
        EXPECT_EQ(state->ui().decimal(4.5, 1, 1), "4.5");
        EXPECT_EQ(LanguageNames::inInterface("ru", state->ui()), "Russian");
        page<SAppearance>(state->ui(), state->settings(), state->shared());
        EXPECT_EQ(language()->title(), "English");
        EXPECT_EQ(config()["uiLanguage"], row.stored) << "only what is shown changes";

        // The translation page is used because its first dropdown, the target language, can be
        // searched by name.
        page<STranslate>(state->ui(), state->shared(), state->models(), state->workspace(), state->links(),
                         state->account());
        ADropdownBase* target = controls<ADropdownBase>().at(0);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        auto* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        auto* list = popup->findChild<APopupListView*>();
        ASSERT_TRUE(list && list->searchField());
        // "germ" begins "German" but occurs in neither "Deutsch" nor "немецкий", so a match proves
        // that the names are listed in English.
        QTest::keyClicks(list->searchField(), "germ");
        std::vector<std::string> found;
        // The titles are copied out before the popup closes, because the list and its entries
        // belong to the popup.
        for (const AMenuEntry* entry : list->model().shown()) found.push_back(entry->title);
        popup->close();
        EXPECT_EQ(found, std::vector<std::string>{"German"});
    }
}

// The note says when a choice turns the layout between left to right and right to left, which takes a restart.
TEST_F(SAppearanceTest, TheRestartNoteShowsWhenTheChoiceWouldTurnTheLayoutsDirection) {
    struct Row {
        const char* name;
        json stored;
        const char* system;
        Qt::LayoutDirection direction;
        bool note;
    };
    // The note is expected where the direction of the chosen language differs from the one the
    // application runs in. The last row shows the fallback: "zz" has no interface, so the system's
    // Arabic counts, which is right to left in a left-to-right application.
    const std::vector<Row> rows{
        {"nothing stored", nullptr, "en_US.UTF-8", Qt::LeftToRight, false},
        {"Arabic in a left-to-right app", "ar", "en_US.UTF-8", Qt::LeftToRight, true},
        {"the system's Arabic in a left-to-right app", "system", "ar_EG.UTF-8", Qt::LeftToRight, true},
        {"the system's Arabic in a right-to-left app", "system", "ar_EG.UTF-8", Qt::RightToLeft, false},
        {"Russian in a right-to-left app", "ru", "ar_EG.UTF-8", Qt::RightToLeft, true},
        {"a language of no interface on an Arabic system", "zz", "ar_EG.UTF-8", Qt::LeftToRight, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto system = systemPreferring(row.system);
        QGuiApplication::setLayoutDirection(row.direction);
        // A null in the row stands for no stored key at all, which is not the same as storing a
        // null.
        start(row.stored.is_null() ? json::object() : json{{"uiLanguage", row.stored}});
        page<SAppearance>(state->ui(), state->settings(), state->shared());
        EXPECT_EQ(restartNote(), row.note);
        // The page and the function behind it are checked together, so the note cannot drift from
        // the rule it stands for.
        EXPECT_EQ(AppearanceChoices::needsRestart(*draft), row.note);
    }

    // Choosing Arabic shows the note; choosing English again hides it.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    const auto system = systemPreferring("en_US.UTF-8");
    start(json::object(), withLocales(offered({{"en", "English"}, {"ar", "العربية"}})));
    page<SAppearance>(state->ui(), state->settings(), state->shared());
    ASSERT_TRUE(pickInPopup(*language(), "العربية"));
    EXPECT_TRUE(restartNote());
    // A pick changes the stored language but not the running direction, so going back to a
    // left-to-right language removes the reason for the note without a restart.
    ASSERT_TRUE(pickInPopup(*language(), "English"));
    EXPECT_FALSE(restartNote());
}

}  // namespace
}  // namespace tolvex::test
