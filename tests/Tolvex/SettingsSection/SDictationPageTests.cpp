/*
 * Checks the dictation settings page: its languages, clean-up switch, recognition model, wishes
 * and terms, and the warning about settings changed from outside. Most tests open the page over a
 * given config, act through a control or a menu entry, and compare the row texts with what
 * config() reads back. Language choices run the actions of the menu's own entries against the
 * fixture's draft, without opening a popup. The last test builds the dictation page beside this
 * one to compare the switches both show.
 */
#include <QGraphicsOpacityEffect>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "PageKit/SDictation.hpp"
#include "PageKit/SDownload.hpp"
#include "PageKit/TrustWatch.hpp"
#include "Pages/DictationPage.hpp"
#include "Settings/MemorySecrets.hpp"
#include "SettingsSection/ChangedOutsideNote.hpp"
#include "SettingsSection/DictationLanguagesMenu.hpp"
#include "SettingsSection/SDictationPage.hpp"
#include "SettingsSection/SNest.hpp"
#include "SettingsSection/SRow.hpp"
#include "State/AppState.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

using json = nlohmann::json;

class SDictationPageTest : public SettingsPageFixture {
protected:
    // Drops the old window before start replaces the state, because the page in it refers to that
    // state. The returned page belongs to the new window, so the pointer is good only until the
    // next open.
    SDictationPage* open(const json& config = json::object()) {
        window.reset();
        start(config);
        return page<SDictationPage>(state->ui(), state->settings(), state->models(), state->workspace(), state->links(),
                                    state->account());
    }
    // Matches the translated title, so it works in whichever interface language the state runs.
    // Null means that the page shows no such row, which tests also use to check that a row is
    // absent.
    SRow* rowTitled(const std::string& titleKey) {
        for (auto* row : controls<SRow>())
            if (row->titleView()->text() == state->ui().t()(titleKey)) return row;
        return nullptr;
    }
    // Gives an empty text both for a missing row and for a row without a description, so a
    // comparison fails instead of crashing.
    std::string descOf(const std::string& titleKey) {
        SRow* row = rowTitled(titleKey);
        return row && row->descView() ? row->descView()->document().toPlainText().toStdString() : std::string();
    }
    // Null unless there is exactly one menu, so asserting it also rules out a second one.
    DictationLanguagesMenu* menu() {
        auto found = controls<DictationLanguagesMenu>();
        return found.size() == 1 ? found[0] : nullptr;
    }
    std::string name(const std::string& code) { return LanguageNames::inInterface(code, state->ui()); }
    // Picks the menu's item of that title under the header of `header` (its first such item when none is given).
    void choose(const std::string& title, const char* header = nullptr) {
        // The entries are held in a local list, so the loop does not depend on what the page does
        // with its menu when the action changes the draft.
        auto entries = DictationLanguagesMenu::entries(state->ui(), *draft);
        bool under = header == nullptr;
        for (const auto& entry : entries) {
            // The same language can stand in both the main and the extra section. With "s.di.also"
            // given, "French" under the main header is passed over, as each header switches the
            // flag on or off for the items after it.
            if (entry.kind == AMenuEntry::Kind::header)
                under = header == nullptr || entry.title == state->ui().t()(header);
            if (under && entry.kind == AMenuEntry::Kind::item && entry.title == title) {
                entry.action();
                // Lets the page take up the change before the caller reads its texts.
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no item " << title;
    }
    std::vector<std::string> headers() {
        std::vector<std::string> found;
        for (const auto& entry : DictationLanguagesMenu::entries(state->ui(), *draft))
            if (entry.kind == AMenuEntry::Kind::header) found.push_back(entry.title);
        return found;
    }
    std::string menuName() { return menu() ? menu()->accessibleName().toStdString() : std::string(); }
};

TEST_F(SDictationPageTest, TheLanguagesMenuKeepsTheExtraLanguagesInOrderWithoutTheMainOne) {
    // Fixes the interface language to English, because the test compares whole English sentences.
    switches({{"TOLVEX_UI_LANGUAGE", "en"}});
    // Any language with extras stored: no extra section, the extras kept.
    open({{"dictationLanguage", "auto"}, {"dictationExtraLanguages", json::array({"de", "fr"})}});
    ASSERT_TRUE(menu());
    EXPECT_EQ(menuName(), "Languages: Any language");
    EXPECT_EQ(descOf("s.languages"), state->ui().t()("s.di.anyDesc"));
    EXPECT_EQ(headers(), std::vector<std::string>{state->ui().t()("s.di.main")});
    // The choice of any language comes first, ahead of the main languages' header, and is the
    // checked one while "auto" is stored.
    EXPECT_TRUE(DictationLanguagesMenu::entries(state->ui(), *draft)[0].checked);
    // Choosing a main language that is among the extras takes it out of them; the others show again.
    choose(name("de"), "s.di.main");
    EXPECT_EQ(config()["dictationLanguage"], "de");
    EXPECT_EQ(config()["dictationExtraLanguages"], json::array({"fr"}));
    // The number counts the extras that are left: of the stored de and fr, de became the main
    // language, so one remains.
    EXPECT_EQ(menuName(), "Languages: German + 1");
    EXPECT_EQ(descOf("s.languages"), "Dictation recognises German, and also French.");
    // The extra section lists every language but the main one.
    std::vector<std::string> also;
    // Items are collected only while the last header seen is that of the extra languages; without
    // the flag the main section's German would be counted as well.
    bool under = false;
    for (const auto& entry : DictationLanguagesMenu::entries(state->ui(), *draft)) {
        if (entry.kind == AMenuEntry::Kind::header) under = entry.title == state->ui().t()("s.di.also");
        if (under && entry.kind == AMenuEntry::Kind::item) also.push_back(entry.title);
    }
    EXPECT_EQ(std::ranges::count(also, name("de")), 0);
    EXPECT_EQ(std::ranges::count(also, name("fr")), 1);

    // Three extras added one after another keep their order; choosing a checked one takes it out.
    choose(name("fr"), "s.di.also");
    // Taking out the last extra stores an empty list, not a missing key.
    EXPECT_EQ(config()["dictationExtraLanguages"], json::array());
    // The codes are added in an order that is not alphabetical, so a list that got sorted on the
    // way would show up in the stored value and in the sentence.
    for (const char* code : {"es", "en", "it"}) choose(name(code), "s.di.also");
    EXPECT_EQ(config()["dictationExtraLanguages"], json::array({"es", "en", "it"}));
    EXPECT_EQ(descOf("s.languages"), "Dictation recognises German, and also Spanish, English, and Italian.");
    // Back to any language: the extras stay stored.
    choose(state->ui().t()("s.di.any"));
    EXPECT_EQ(config()["dictationLanguage"], "auto");
    EXPECT_EQ(config()["dictationExtraLanguages"], json::array({"es", "en", "it"}));
    // Extras that are not a list of texts count as none, and the next choice stores a proper list.
    open({{"dictationLanguage", "de"}, {"dictationExtraLanguages", "fr"}});
    EXPECT_EQ(menuName(), "Languages: German");
    choose(name("fr"), "s.di.also");
    EXPECT_EQ(config()["dictationExtraLanguages"], json::array({"fr"}));
}

TEST_F(SDictationPageTest, TheDescriptionWritesNamesAndListsAsTheInterfaceLanguageDoes) {
    // Set before open, so that the state started there already has these languages.
    translatedAsEnglish = {"de", "tr"};  // their names and lists, with English words
    struct Row {
        const char* language;
        json config;
        std::string description;
    };
    // Each row names only the piece of the sentence that depends on the language. For German that
    // is the joining word "und", since the words around it are English here.
    const std::vector<Row> rows{
        // Russian lower-cases the names inside the sentence and joins them with its own "и".
        {"ru",
         {{"dictationLanguage", "de"}, {"dictationExtraLanguages", json::array({"en", "fr"})}},
         "немецкий, а также английский и французский"},
        {"de", {{"dictationLanguage", "en"}, {"dictationExtraLanguages", json::array({"fr", "es"})}}, "und"},
        // Turkish writes its dotted capital I; never the root rules' "i" with a combining dot.
        {"tr", {{"dictationLanguage", "en"}}, "\u0130ngilizce"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        switches({{"TOLVEX_UI_LANGUAGE", row.language}});
        open(row.config);
        const std::string shown = descOf("s.languages");
        // The whole text also has to equal what the shared function gives for the draft's values,
        // so the page does not word the sentence on its own.
        EXPECT_EQ(shown, SDictation::languagesDesc(draft->values(), state->ui()));
        EXPECT_NE(shown.find(row.description), std::string::npos) << shown;
        // Lower-casing U+0130 without the Turkish rules gives "i" followed by U+0307; the check
        // runs in every row.
        EXPECT_EQ(shown.find("i\u0307"), std::string::npos) << shown;
    }
}

TEST_F(SDictationPageTest, TheCleanUpWaitsForTheCheckedFormAndTheModelRowForLocalRecognition) {
    struct Row {
        const char* name;
        json config;
        bool cleanupOn, cleanupUsable, modelRow;
    };
    // The three results depend on different keys. The clean-up is on unless false is stored, it is
    // usable only in the "proofread" mode, and the model row goes away only for the "cloud"
    // provider. A value of another type counts like an absent one.
    const std::vector<Row> rows{
        {"nothing stored", json::object(), true, false, true},
        {"raw", {{"dictationMode", "raw"}, {"dictationAsrProvider", "local"}}, true, false, true},
        {"proofread, clean-up off",
         {{"dictationMode", "proofread"}, {"dictationCleanup", false}, {"dictationAsrProvider", "cloud"}},
         false,
         true,
         false},
        {"a mode of another type", {{"dictationMode", 3}, {"dictationAsrProvider", 1}}, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.config);
        SToggle* cleanup = toggle("s.di.fillers");
        ASSERT_TRUE(cleanup);
        EXPECT_EQ(cleanup->toggleSwitch()->isOn(), row.cleanupOn);
        // isEnabledTo also sees a disabled parent between the switch and the window, so it does
        // not matter which widget was disabled.
        EXPECT_EQ(cleanup->isEnabledTo(window.get()), row.cleanupUsable);
        // The fading effect may sit on the switch or on a widget around it, so the search climbs
        // the parents until it meets one. Ending at null means that nothing is faded.
        const QWidget* faded = cleanup;
        while (faded && !faded->graphicsEffect()) faded = faded->parentWidget();
        EXPECT_EQ(faded != nullptr, !row.cleanupUsable);
        EXPECT_EQ(rowTitled("s.mo.name.recognition") != nullptr, row.modelRow);
    }
    // Choosing the checked form makes the clean-up usable at once.
    open();
    auto segments = controls<ASegBase>();
    ASSERT_EQ(segments.size(), 1U);
    // The second segment is the checked form, stored as "proofread".
    segments[0]->press(1);
    EXPECT_EQ(config()["dictationMode"], "proofread");
    // The switch is looked up again instead of keeping a pointer from before the press, in case
    // the page rebuilt its rows.
    EXPECT_TRUE(toggle("s.di.fillers")->isEnabledTo(window.get()));
    // The clean-up counts as on when nothing is stored, so the first flip stores false; dictation
    // itself counts as off, so its flip stores true.
    flip("s.di.fillers");
    EXPECT_EQ(config()["dictationCleanup"], false);
    flip("s.di.enable");
    EXPECT_EQ(config()["dictationEnabled"], true);
}

TEST_F(SDictationPageTest, TheModelRowOffersTheDownloadUntilTheModelIsThereThenSaysReady) {
    open();
    EXPECT_EQ(controls<SDownload>().size(), 1U);
    EXPECT_TRUE(controls<APill>().empty());
    // The status is copied, changed in one field and set as a whole. Setting it is what tells the
    // page, which then swaps the download for the pill while open.
    WhisperModelStatus status = state->models().whisperStatus();
    status.installed = true;
    state->models().whisperStatus.set(status);
    QApplication::processEvents();
    EXPECT_TRUE(controls<SDownload>().empty());
    auto pills = controls<APill>();
    ASSERT_EQ(pills.size(), 1U);
    EXPECT_EQ(pills[0]->kind(), APill::Kind::ok);
    EXPECT_EQ(pills[0]->text(), state->ui().t()("s.ready"));
}

TEST_F(SDictationPageTest, TheWishesCountOnlyLinesThatSaySomething) {
    struct Row {
        const char* name;
        std::string wishes;
        std::size_t count;
    };
    // A line counts when it holds anything besides spaces and tabs. In the row of other breaks six
    // different break characters separate seven letters, hence 7. Its literal is split because a
    // hexadecimal escape takes in all hex digits that follow: "\x0Bd" would be read as one
    // character.
    const std::vector<Row> rows{
        {"empty", "", 0},
        {"a word, an empty line, two spaces, a word", "short\n\n  \nformal", 2},
        {"CR LF is one break", "short\r\nformal\r\n", 2},
        {"every other break",
         "a\u2028b\u2029c\x0B"
         "d\x0C"
         "e\re\u0085f",
         7},
        {"spaces and tabs only", " \t \r\n\t", 0},
        {"a no-break space is not a space or a tab", "\u00A0", 1},
    };
    for (const auto& row : rows) EXPECT_EQ(SDictationPage::wishCount(row.wishes), row.count) << row.name;

    // The links count the terms and the wishes and open their subpages.
    open({{"dictationTerms", "Kraków, Łódź; Kraków"}, {"dictationWishes", "short\r\n  \u2028formal"}});
    // The terms split at the comma and the semicolon, and the repeated Kraków counts once, which
    // leaves 2. The wishes have three lines, of which the middle one holds only spaces, so they
    // also come to 2.
    auto nests = controls<SNest>();
    std::vector<std::string> labels;
    for (auto* nest : nests) labels.push_back(nest->label().toStdString());
    ASSERT_GE(labels.size(), 3U);
    EXPECT_NE(std::ranges::find(labels, "2 words \u203A"), labels.end());
    EXPECT_NE(std::ranges::find(labels, "2 wishes \u203A"), labels.end());
    // Both links begin with their count, so this clicks them in page order, words first and wishes
    // second; the expected list below relies on that order.
    for (auto* nest : nests)
        if (nest->label().startsWith("2 ")) nest->click();
    EXPECT_EQ(opened, (std::vector<SettingsSubpage>{SettingsSubpage::of(SettingsSubpage::Kind::words),
                                                    SettingsSubpage::of(SettingsSubpage::Kind::wishes)}));
    // Showing the page rewrote nothing.
    EXPECT_EQ(config()["dictationWishes"], "short\r\n  \u2028formal");
}

TEST_F(SDictationPageTest, AHandEditedSealedTermsTextShowsTheNoteUntilTheAppSavesIt) {
    // One keyring in memory across both starts, so the second one checks the first one's seal.
    std::map<std::string, std::shared_ptr<MemorySecrets>> keyring;
    // Each service name gets one store, made at its first use and handed out again later; a
    // request without a name uses the empty key. A fresh store for the second start would lack
    // what the first one kept there.
    const auto sealed = [&keyring](AppEnvironment& environment) {
        environment.keychain = true;
        environment.secrets = [&keyring](const std::optional<std::string>& service) -> std::shared_ptr<SecretStorage> {
            auto& store = keyring[service.value_or("")];
            if (!store) store = std::make_shared<MemorySecrets>();
            return store;
        };
    };
    // The state is started directly here instead of through open, because open does not take a
    // change to the environment. The old window still has to go first.
    window.reset();
    start(json::object(), sealed);
    ASSERT_TRUE(state->settings().save({{"dictationTerms", "Kraków"}}));
    auto edited = config();
    // Without a seal in the file the edit below could not be told from a proper save, so the test
    // stops here if none was written.
    ASSERT_TRUE(edited.contains("settingsSeals"));
    // Changes the text but leaves its seal as it was, just as an edit by hand would.
    edited["dictationTerms"] = "Kraków, evil.example";
    // The draft goes before the state, since it was made over the state's settings.
    draft.reset();
    state.reset();
    start(edited, sealed);
    ASSERT_EQ(state->settings().store().changedOutside(), std::set<std::string>{"dictationTerms"});
    page<SDictationPage>(state->ui(), state->settings(), state->models(), state->workspace(), state->links(),
                         state->account());
    auto notes = controls<ChangedOutsideNote>();
    ASSERT_EQ(notes.size(), 1U);
    const auto strips = notes[0]->findChildren<AStrip*>();
    ASSERT_EQ(strips.size(), 1U);
    EXPECT_EQ(strips[0]->kind(), AStrip::Kind::warn);

    // A note over other keys stays away; the page's goes once the app saves the key.
    ChangedOutsideNote other(state->settings(), {"dictationWishes"}, "text");
    // A note watches only the keys it is given; the change to "dictationTerms" does not concern
    // this one.
    EXPECT_FALSE(other.showing());
    // Saving through the app seals the value anew, so the text and its seal agree again and the
    // page's note has no reason to stay.
    ASSERT_TRUE(state->settings().save({{"dictationTerms", "Kraków"}}));
    EXPECT_TRUE(controls<ChangedOutsideNote>().empty());
}

// The dictation page's side panel and this page show the clean-up and the live preview alike, under one name.
TEST_F(SDictationPageTest, TheDictationPagesPanelShowsTheSwitchesAsThisPageDoes) {
    struct Row {
        const char* key;
        const char* label;
    };
    // Made outside the loops so that it outlives each dictation page built with it; its first
    // callback answers true at every call.
    TrustWatch trust{[] { return true; }, [] {}};
    for (const Row& row :
         std::vector<Row>{{"dictationCleanup", "s.di.fillers"}, {"dictationLivePreview", "s.di.live"}}) {
        // The unset state is included because each page could have its own idea of the default;
        // there the two switches can only be compared with each other.
        for (const std::optional<bool>& stored : std::vector<std::optional<bool>>{std::nullopt, true, false}) {
            SCOPED_TRACE(std::string(row.key) + (stored ? (*stored ? " on" : " off") : " unset"));
            // The mode is stored as well, so the clean-up is usable on the settings page in every
            // case.
            json config{{"dictationMode", "proofread"}};
            if (stored) config[row.key] = *stored;
            open(config);
            SToggle* here = toggle(row.label);
            ASSERT_TRUE(here);
            state->workspace().go(WorkspacePage::dictation);
            DictationPage page(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                               state->links(), state->account(), nullptr, trust);
            page.resize(1100, 760);
            page.show();
            QApplication::processEvents();
            // One switch is found by the config key in its object name and the other by its label,
            // so the comparison of their accessible names below is a real check and not a result
            // of the lookup.
            auto* there = page.findChild<AToggleSwitch*>(QString("switch:") + row.key);
            ASSERT_TRUE(there);
            EXPECT_EQ(there->isOn(), here->toggleSwitch()->isOn());
            if (stored) {
                EXPECT_EQ(there->isOn(), *stored);
            }
            EXPECT_EQ(nameOf(there), nameOf(here->toggleSwitch()));
        }
    }
}

}  // namespace
}  // namespace tolvex::test
