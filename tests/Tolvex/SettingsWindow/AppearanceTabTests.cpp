/*
 * Drives the appearance settings with real mouse and key events and checks the draft, config.json
 * and the widgets against each other. One fixture runs the whole settings window through its
 * controller, where theme and skin reach the file at once and other edits wait for Save. The other
 * puts the tab alone over a draft, for the finer rules of labels, sliders, languages and the
 * preview. Both write the config before they build the state, and both take down their widgets
 * before the state those were built on. A page pointer may go stale after a skin or language
 * change, so tests fetch the page again.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Kit/A/AAlert.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Localization/UILanguage.hpp"
#include "SettingsSection/AppearanceChoices.hpp"
#include "SettingsWindow/AppearancePreview.hpp"
#include "SettingsWindow/AppearanceTab.hpp"
#include "SettingsWindow/PromptEditor.hpp"
#include "SettingsWindow/SettingsSidebarItem.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "SettingsWindow/SkinPicker.hpp"
#include "SettingsWindow/SkinTile.hpp"
#include "SettingsWindow/StyleCard.hpp"
#include "SettingsWindow/StylesTab.hpp"
#include "SettingsWindow/ToggleRow.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

using nlohmann::json;

// Binary mode keeps every byte as it lies on disk, so two readings can be compared for "nothing
// was written". A file that can't be opened reads as an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The settings window opened by its controller on a tab, the close question answered "Cancel" by a recorder and
// every save handed on as the app does: the interface language is taken up anew.
class AppearanceWindow : public RowKitFixture {
protected:
    // The config has to be on disk before make() builds the state from it. A test that starts more
    // than once resets the controller first, because this replaces the state the old controller
    // was built on.
    void start(const json& stored) {
        writeConfig(stored);
        state = make();
        state->ui().applyTheme();
        controller = std::make_unique<SettingsWindowController>(*state);
        controller->onSaved = [this](const std::set<std::string>& keys) {
            saved.push_back(keys);
            state->ui().reloadLocale();
        };
        // The answer is given within the call, so no dialog waits for a user and `asked` is up to
        // date as soon as requestClose() returns.
        controller->askAboutEdits = [this](std::shared_ptr<AAlert>, QWidget*, std::function<void(int)> answer) {
            ++asked;
            answer(1002);
        };
    }
    // The controller goes while the state is still there. Objects it left to deleteLater() would
    // otherwise wait for an event loop that no longer runs, so their deletion is forced here.
    void TearDown() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class Page>
    Page* open(SettingsTab tab) {
        controller->show(tab, false, std::nullopt);
        // Key presses and popups depend on the active window, so nothing is sent before the window
        // has become active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        QApplication::processEvents();
        return page<Page>();
    }
    // The tab's page now shown (a new skin or language makes it afresh).
    template <class Page>
    Page* page() {
        // processEvents() alone may leave objects given to deleteLater() in the tree, and
        // findChild() could then return the page that is on its way out. Flushing them first
        // leaves the current one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller->window()->findChild<Page*>();
    }
    SettingsDraft& draft() { return *controller->draft(); }
    std::string stored() const { return fileText(support() / "config.json"); }
    // Picks `value` from a select through its popup list: from the chosen item down to the item of that value.
    void pick(DSSelectBase* select, int downs) {
        // `downs` is counted from the item now chosen, not from the top of the list, and can only
        // lead downwards.
        QTest::mouseClick(select, Qt::LeftButton);
        // A fatal assertion leaves only this helper; the test that called it runs on and fails at
        // its next check.
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        for (int i = 0; i < downs; ++i) QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // The index follows the order of the widget tree, so 0 is the first select made in the tab.
    DSSelectBase* select(AppearanceTab& tab, int index) { return tab.findChildren<DSSelectBase*>().at(index); }
    // Whether the window closes when asked, without a question.
    bool closesWithoutAsking() {
        // Starts as false, so a close that is held back or never reports counts as not closed.
        // `asked` covers everything since it was last zeroed, not just this request.
        bool closed = false;
        controller->requestClose([&](bool done) { closed = done; });
        return closed && asked == 0;
    }
    // The titles of the sidebar now shown (a new language makes the window afresh).
    std::vector<std::string> sidebarTitles() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> titles;
        for (auto* item : controller->window()->findChildren<SettingsSidebarItem*>())
            titles.push_back(item->look().title);
        return titles;
    }

    std::unique_ptr<SettingsWindowController> controller;
    std::vector<std::set<std::string>> saved;
    // start() leaves this count alone, so a test with several rounds sets it back to 0 itself.
    int asked = 0;
};

TEST_F(AppearanceWindow, TheThemeAndSkinAreStoredAtOnceSoClosingAsksNothing) {
    struct Row {
        const char* name;
        const char* key;
        const char* value;
        std::function<void(AppearanceTab&)> choose;
    };
    const std::vector<Row> rows{
        {"dark theme", "theme", "dark",
         [](AppearanceTab& tab) { tab.findChild<DSSegmentedBase*>()->segment(2)->click(); }},
        {"light theme", "theme", "light",
         [](AppearanceTab& tab) { tab.findChild<DSSegmentedBase*>()->segment(1)->click(); }},
        {"graphite skin", "uiSkin", "graphite",
         [](AppearanceTab& tab) { QTest::mouseClick(tab.skinPicker()->tiles()[2], Qt::LeftButton); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        asked = 0;
        // Both stored values differ from what any row chooses, so each click is a real change.
        start({{"theme", "system"}, {"uiSkin", "aurora"}});
        // start() has already applied the stored theme; clearing drops that record so the last
        // entry comes from what follows.
        calls.appearances.clear();
        row.choose(*open<AppearanceTab>(SettingsTab::appearance));
        EXPECT_EQ(config().value(row.key, ""), row.value);
        // The value is in the file without Save, and the draft must not list it as an edit any
        // more, or closing would ask.
        EXPECT_TRUE(draft().changes().empty());
        if (std::string(row.key) == "theme") {
            EXPECT_EQ(calls.appearances.back(),
                      std::string(row.value) == "dark" ? Appearance::dark : Appearance::light);
        }
        if (std::string(row.key) == "uiSkin") {
            EXPECT_EQ(Skins::current(), Skin::graphite);
            // The page is made again in the new skin, its tile chosen.
            ASSERT_NE(page<AppearanceTab>(), nullptr);
            EXPECT_TRUE(page<AppearanceTab>()->skinPicker()->tiles()[2]->selected());
        }
        EXPECT_TRUE(closesWithoutAsking());
        EXPECT_TRUE(saved.empty());  // never through the window's Save
        // The controller must be gone before the next round's start() replaces its state.
        controller.reset();
        resetKit();
    }
}

// The taskbar lists the app's windows itself, so whatever "dockIcon" holds the tab offers no choice of its entry: the
// language is its one select.
TEST_F(AppearanceWindow, NoSelectOffersTheTaskbarEntry) {
    for (const char* stored : {"windows", "always", "screen"}) {
        SCOPED_TRACE(stored);
        start({{"dockIcon", stored}});
        EXPECT_EQ(open<AppearanceTab>(SettingsTab::appearance)->findChildren<DSSelectBase*>().size(), 1U);
        controller.reset();
        resetKit();
    }
}

TEST_F(AppearanceWindow, TheSkinAlreadyChosenRestylesNothing) {
    start({{"uiSkin", "indigo"}});
    auto* tab = open<AppearanceTab>(SettingsTab::appearance);
    // The spy is attached after the tab has opened, so only the click below can be counted.
    QSignalSpy restyled(&state->ui().skin.changes(), &ObservedSignal::changed);
    // Tile 1 is indigo, the skin already stored, so this click chooses what is in force.
    QTest::mouseClick(tab->skinPicker()->tiles()[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(restyled.count(), 0);
    EXPECT_EQ(Skins::current(), Skin::indigo);
    // Comparing pointers shows that the page itself survived; a page made afresh would be another
    // object.
    EXPECT_EQ(page<AppearanceTab>(), tab);  // not made again
    EXPECT_TRUE(draft().changes().empty());
}

TEST_F(AppearanceWindow, AThemeTheFileDoesNotTakeStaysAnUnsavedEdit) {
    start({{"theme", "system"}});
    auto* tab = open<AppearanceTab>(SettingsTab::appearance);
    const auto file = support() / "config.json";
    std::filesystem::remove(file);
    // A directory with something in it can neither be opened for writing as a file nor be replaced
    // by renaming a file onto it, so the store fails. It is put there after the tab has opened,
    // when the config has already been read.
    std::filesystem::create_directories(file / "in-the-way");
    tab->findChild<DSSegmentedBase*>()->segment(2)->click();
    EXPECT_EQ(calls.appearances.back(), Appearance::dark);  // applied all the same
    // The failed write leaves the theme in the draft as a change, which is what makes the close
    // request below ask once.
    EXPECT_EQ(draft().changes().count("theme"), 1U);
    controller->requestClose(nullptr);
    EXPECT_EQ(asked, 1);
}

TEST_F(AppearanceWindow, EveryOtherEditWaitsForSaveAndALanguageSavedTurnsTheWindowRussian) {
    start({{"uiLanguage", "en"}, {"activeStyle", "formal"}});
    const std::string before = stored();
    auto* tab = open<AppearanceTab>(SettingsTab::appearance);
    // The language select, from English down to Russian.
    const auto choices =
        AppearanceChoices::languageChoices(state->ui(), state->shared(), "settings.systemLanguage", false);
    // Positions count only entries of kind item, as the Down key moves among those: with English
    // at 1 and Russian at 4, pick() needs three presses. A language missing from the list keeps -1
    // and stops the test at the assertions below.
    int from = -1;
    int to = -1;
    int items = 0;
    for (const auto& choice : choices) {
        if (choice.kind != DSOptionKind::item) continue;
        if (*choice.value == "en") from = items;
        if (*choice.value == "ru") to = items;
        ++items;
    }
    ASSERT_GE(from, 0);
    // pick() can only go down, so Russian has to come after English.
    ASSERT_GT(to, from);
    pick(select(*tab, 0), to - from);
    EXPECT_EQ(draft().value("uiLanguage"), json("ru"));
    // The choice of language may have replaced the page, so the old pointer is not used again.
    tab = page<AppearanceTab>();
    auto* hud = tab->findChild<DSSlider*>("opacity:hudOpacity");
    hud->setFocus();
    QTest::keyClick(hud, Qt::Key_Left);
    // No opacity is stored, so the slider starts at the default 0.95 and one step of 0.05 to the
    // left gives 0.9.
    EXPECT_DOUBLE_EQ(draft().number(SettingsKeys::hudOpacity), 0.9);
    controller->window()->findChild<SettingsView*>()->select(SettingsTab::styles);
    QApplication::processEvents();
    auto* styles = page<StylesTab>();
    ASSERT_NE(styles, nullptr);
    // The first card is the "direct" style, which the saved file is checked for below; the stored
    // one was "formal".
    QTest::mouseClick(styles->cards()[0]->head(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(styles->findChild<ToggleRow*>("styles:recent")->toggle(), Qt::LeftButton);
    styles->cards()[4]->editor()->setFocus();
    QTest::keyClicks(styles->cards()[4]->editor()->field(), "!");
    // Language, opacity, active style, recent languages and a prompt are all edited by now, and
    // the file is still the same text.
    EXPECT_EQ(stored(), before);  // not a byte written
    // The draft already says Russian, but the interface changes language only after a save.
    EXPECT_EQ(state->ui().t()("settings.tab.styles"), "Styles");
    EXPECT_EQ(sidebarTitles().front(), state->ui().t()("settings.tab.provider"));
    // Kept as a copy, because saving replaces the sidebar it was read from.
    const std::string englishTitle = sidebarTitles().front();

    controller->window()->findChild<DSButton*>("settings:save")->click();
    // One click hands over all edits in a single save, not one save for each key.
    ASSERT_EQ(saved.size(), 1U);
    const json after = config();
    EXPECT_EQ(after.value("uiLanguage", ""), "ru");
    // This compares doubles exactly: a plain 0.95 - 0.05 comes out as 0.8999999999999999 and would
    // fail, so the file must hold the double nearest to 0.9.
    EXPECT_EQ(after.value("hudOpacity", 0.0), 0.9);
    EXPECT_EQ(after.value("activeStyle", ""), "direct");
    EXPECT_EQ(after.value("recentLanguages", false), true);
    EXPECT_TRUE(after.contains("stylePrompts"));
    // The open window speaks Russian now.
    EXPECT_EQ(state->ui().t()("settings.tab.styles"), "Стили");
    ASSERT_NE(controller->window(), nullptr);
    // Comparing with the English title guards the next check, which would also pass if both sides
    // had stayed English.
    EXPECT_NE(sidebarTitles().front(), englishTitle);
    EXPECT_EQ(sidebarTitles().front(), state->ui().t()("settings.tab.provider"));
    // The title band too (the English one is gone with the rest).
    bool titled = false;
    for (auto* label : controller->window()->findChildren<KitLabel*>()) {
        EXPECT_NE(label->text(), "Settings");
        // Gathers over all labels, since only one of them has to be the title, while the line
        // above must hold for each.
        titled = titled || label->text() == "Настройки";
    }
    EXPECT_EQ(state->ui().t()("settings.title"), "Настройки");
    EXPECT_TRUE(titled);
    EXPECT_EQ(controller->window()->windowTitle().toStdString(), "Настройки");  // and the title bar
    // The window made anew is still on the styles tab, not back on its first one.
    auto* shown = page<StylesTab>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<ToggleRow*>("styles:recent")->toggle()->accessibleName().toStdString(),
              "Недавние языки");
}

// The tab alone over a draft that waits for Save.
class AppearanceTabTest : public RowKitFixture {
protected:
    AppearanceTab* open(const json& stored, int width = 640) {
        writeConfig(stored);
        state = make();
        draft = std::make_unique<SettingsDraft>(state->settings());
        // Taken from the file once everything is built, so a test can end by showing that its
        // edits reached the draft only.
        before = config();
        return shown(new AppearanceTab(state->ui(), state->settings(), state->shared(), *draft), width);
    }
    void TearDown() override {
        // The tab in the window was built on the draft, so the window goes first.
        window.reset();
        draft.reset();
    }
    std::vector<std::string> opacityLabels(AppearanceTab& tab) const {
        std::vector<std::string> labels;
        // The order is that of the sliders: the quick panel's opacity at 0, the card's at 1. Each
        // label is looked up beside its own slider.
        for (auto* slider : tab.findChildren<DSSlider*>())
            labels.push_back(slider->parentWidget()->findChild<KitLabel*>("field:label")->text());
        return labels;
    }

    std::unique_ptr<SettingsDraft> draft;
    json before;
};

TEST_F(AppearanceTabTest, TheOpacityLabelsShowTheWholePercentageOrTheDefaults) {
    struct Row {
        const char* name;
        json stored;
        int hud;
        int card;
    };
    // Worked values: 34.5 becomes 35 and 30.5 becomes 31, where rounding half to even would give
    // 34 and 30. Below the range the result is 30, not 0. Texts and Booleans are not converted:
    // "0.5" would read as 50 and true as 100, yet both give the default 95.
    const std::vector<Row> rows{
        {"missing", json::object(), 95, 100},
        {"a third", {{"hudOpacity", 0.333}}, 33, 100},
        {"half away from zero", {{"hudOpacity", 0.345}, {"cardOpacity", 0.305}}, 35, 31},
        {"a text", {{"cardOpacity", "half"}, {"hudOpacity", "0.5"}}, 95, 100},
        {"beyond the ends", {{"hudOpacity", 1.7}, {"cardOpacity", -0.2}}, 100, 30},
        {"a Boolean", {{"hudOpacity", true}, {"cardOpacity", false}}, 95, 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppearanceTab* tab = open(row.stored);
        EXPECT_EQ(AppearanceTab::percent(*draft, SettingsKeys::hudOpacity), row.hud);
        EXPECT_EQ(AppearanceTab::percent(*draft, SettingsKeys::cardOpacity), row.card);
        EXPECT_EQ(opacityLabels(*tab),
                  (std::vector<std::string>{
                      state->ui().t()("settings.hudOpacity") + ": " + std::to_string(row.hud) + "%",
                      state->ui().t()("settings.cardOpacity") + ": " + std::to_string(row.card) + "%"}));
    }
}

TEST_F(AppearanceTabTest, TheSlidersStepByAFifthOfTenAndTheLabelFollows) {
    AppearanceTab* tab = open({{"cardOpacity", 0.5}});
    auto* card = tab->findChild<DSSlider*>("opacity:cardOpacity");
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(draft->number(SettingsKeys::cardOpacity), 0.55);
    EXPECT_EQ(opacityLabels(*tab)[1], state->ui().t()("settings.cardOpacity") + ": 55%");
    // From 0.55 five steps reach the lower end of 0.3; the other fifteen must change nothing.
    for (int i = 0; i < 20; ++i) QTest::keyClick(card, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(draft->number(SettingsKeys::cardOpacity), 0.3);
    EXPECT_EQ(config(), before);
}

TEST_F(AppearanceTabTest, TheRestartNoteShowsWhileTheChoiceWouldTurnTheLayout) {
    struct Row {
        const char* language;
        bool note;
    };
    // All rows go through one tab, so the note has to come, go and come back as the draft changes.
    // The code "xx" is unknown and counts as the system's language.
    const std::vector<Row> rows{{"ar", true}, {"en", false}, {"ar", true}, {"system", false}, {"xx", false}};
    AppearanceTab* tab = open({{"uiLanguage", "en"}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        draft->setText("uiLanguage", row.language);
        EXPECT_EQ(tab->restartNote()->isVisibleTo(tab), row.note);
    }
    EXPECT_EQ(tab->restartNote()->text(), state->ui().t()("settings.uiLanguageRestart"));
    EXPECT_EQ(config(), before);
}

TEST_F(AppearanceTabTest, TheLanguageListComesFromTheSharedDataAfterTheSystemsName) {
    // Read from the machine that runs the test, so the expected lists don't assume a certain
    // system language.
    const std::string system(rawValue(UILanguages::system(UILanguages::systemPreferred())));
    struct Row {
        const char* name;
        json locales;
        std::string systemName;
        std::vector<std::string> values;
    };
    // An empty value stands for an entry that carries none, here the second one. When the list has
    // no name for the system's language, the first entry says "English"; a damaged list leaves
    // just the first two entries.
    const std::vector<Row> rows{
        {"the system's language listed",
         {{"LOCALES", {{{"code", "de"}, {"name", "Deutsch"}}, {{"code", system}, {"name", "Home tongue"}}}}},
         "Home tongue",
         {"system", "", "de", system}},
        {"the system's language missing",
         {{"LOCALES", {{{"code", "zz"}, {"name", "Zed"}}}}},
         "English",
         {"system", "", "zz"}},
        {"a damaged list", "not a table", "English", {"system", ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from the real shared data and replaces only the locales, so the rest of what the
        // state reads stays intact.
        json root = json::parse(fileText(SharedData::resourceFile()));
        root["locales"] = row.locales;
        // The `this->` is needed: the new variable hides the method of the same name within its
        // own initializer.
        auto environment = this->environment();
        environment.shared = sharedOf(root);
        writeConfig(json::object());
        state = make(std::move(environment));
        draft = std::make_unique<SettingsDraft>(state->settings());
        AppearanceTab* tab = shown(new AppearanceTab(state->ui(), state->settings(), state->shared(), *draft), 640);
        const auto choices =
            AppearanceChoices::languageChoices(state->ui(), state->shared(), "settings.systemLanguage", false);
        std::vector<std::string> values;
        for (const auto& choice : choices) {
            values.push_back(choice.value.value_or(""));
            EXPECT_FALSE(choice.flag.has_value());
        }
        EXPECT_EQ(values, row.values);
        const std::string first = state->ui().t()("settings.systemLanguage", {{"language", row.systemName}});
        EXPECT_EQ(choices.front().title, first);
        // Nothing is stored, so the closed select shows the system entry, under the same title as
        // in the list.
        EXPECT_EQ(tab->findChildren<DSSelectBase*>().at(0)->shownText(), first);
    }
}

TEST_F(AppearanceTabTest, AnUnknownLanguageCodeIsKeptAsItIs) {
    json root = json::parse(fileText(SharedData::resourceFile()));
    // "xx" is in the list but not among the languages the app can resolve: the select shows its
    // listed name and the file keeps the code, while the interface falls back to the system's
    // language.
    root["locales"] = {{"LOCALES", {{{"code", "xx"}, {"name", "Ixian"}}}}};
    auto environment = this->environment();
    environment.shared = sharedOf(root);
    writeConfig(json::object());
    state = make(std::move(environment));
    draft = std::make_unique<SettingsDraft>(state->settings());
    AppearanceTab* tab = shown(new AppearanceTab(state->ui(), state->settings(), state->shared(), *draft), 640);
    draft->setText("uiLanguage", "xx");
    EXPECT_FALSE(tab->restartNote()->isVisibleTo(tab));
    EXPECT_EQ(tab->findChildren<DSSelectBase*>().at(0)->shownText(), "Ixian");
    draft->save();
    EXPECT_EQ(config().value("uiLanguage", ""), "xx");
    EXPECT_EQ(UILanguages::resolve(std::string("xx"), UILanguages::systemPreferred()),
              UILanguages::system(UILanguages::systemPreferred()));
}

TEST_F(AppearanceTabTest, ThePreviewStacksWhereTheSamplesDoNotFitSideBySide) {
    struct Row {
        int width;
        bool stacked;
    };
    // Less the padding, the previews are 868, 388, 528 and 488 wide, so the switch lies somewhere
    // between 488 and 528.
    for (const Row row : {Row{900, false}, Row{420, true}, Row{560, false}, Row{520, true}}) {
        SCOPED_TRACE(row.width);
        AppearanceTab* tab = open(json::object(), row.width);
        AppearancePreview* preview = tab->preview();
        // The cards pad their content 16 on each side.
        EXPECT_EQ(preview->width(), row.width - 32);
        EXPECT_EQ(preview->stacked(), row.stacked);
        const QRect quick = preview->quickPanel()->geometry();
        const QRect card = preview->grammarCard()->geometry();
        // Every text of the samples has the height its lines need at its width.
        for (KitLabel* text : preview->findChildren<KitLabel*>()) {
            // Labels whose height doesn't depend on their width have no wrapped lines to check.
            if (!text->hasHeightForWidth()) continue;
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text();
        }
        if (row.stacked) {
            EXPECT_EQ(quick.left(), card.left());
            // QRect::bottom() is the last row inside the rectangle: a panel on rows 0 to 99 has
            // bottom 99, so the card may start at 111, with 11 free rows between. The same holds
            // for right() below.
            EXPECT_GE(card.top(), quick.bottom() + 12);
        } else {
            EXPECT_EQ(quick.top(), card.top());
            EXPECT_GE(card.left(), quick.right() + 14);
        }
        // The window goes before the next open() replaces the draft and state under its tab.
        window.reset();
    }
}

TEST_F(AppearanceTabTest, TheSamplesShowTheDraftsOpacitiesOnTheBackdrop) {
    AppearanceTab* tab = open({{"hudOpacity", 1.0}, {"cardOpacity", 1.0}});
    AppearancePreview* preview = tab->preview();
    const auto groundAlpha = [preview](QWidget* sample) {
        QImage image(sample->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background and the children, so on the
        // transparent image the pixel holds only what the sample paints itself.
        sample->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.pixelColor(4, sample->height() - 4).alphaF();
    };
    // Measured, not assumed to be 1, as the ground colour may have an alpha of its own; the later
    // checks are relative to it.
    const double opaque = groundAlpha(preview->quickPanel());
    EXPECT_NEAR(groundAlpha(preview->grammarCard()), opaque, 0.01);
    // Only the quick panel's opacity changes, so the card must keep its alpha. The wider tolerance
    // leaves room for rounding to 8-bit alpha, about 0.004 a step.
    draft->setDouble("hudOpacity", 0.5);
    EXPECT_NEAR(groundAlpha(preview->quickPanel()), opaque * 0.5, 0.02);
    EXPECT_NEAR(groundAlpha(preview->grammarCard()), opaque, 0.01);
    // The backdrop's gradient: violet at the top leading corner, green at the other.
    QImage backdrop(preview->size(), QImage::Format_ARGB32);
    backdrop.fill(Qt::transparent);
    // Without the children the samples don't cover the gradient at the two corners read below.
    preview->render(&backdrop, QPoint(), QRegion(), QWidget::RenderFlags());
    const QColor start = backdrop.pixelColor(8, 8);
    const QColor end = backdrop.pixelColor(backdrop.width() - 8, backdrop.height() - 8);
    EXPECT_GT(start.red(), start.green());
    EXPECT_GT(end.green(), end.red());
    EXPECT_EQ(config(), before);
}

}  // namespace
}  // namespace tolvex::test
