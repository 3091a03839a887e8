/*
 * Runs the settings page inside a whole MainView, so that the route, the sidebar, subpages, the
 * keyboard and the stored configuration are tested together. Tests come in through open(), which
 * sets the route in the workspace, lets the events run and returns the page then shown. Within a
 * test the view is kept between calls unless the test resets it, so a later open() can act on the
 * same page. That page's draft holds the edits, including those that could not be stored yet.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsNav.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "SettingsSection/InstructionLink.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/AppState.hpp"
#include "State/PermissionsStatus.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {
namespace {

using SubpageKind = SettingsSubpage::Kind;

class SettingsPageTest : public AppStateFixture {
protected:
    void SetUp() override { state = make(); }
    // The view is built from parts of the state, so it has to go first. A test that starts over
    // halfway must keep the same order.
    void TearDown() override {
        view.reset();
        state.reset();
    }

    // The first call builds and shows the view; later ones only change the route, so a test can
    // compare pointers to tell whether the page was kept. Null when the view's content is not a
    // settings page.
    SettingsPage* open(SettingsSection section, std::optional<std::string> panel = std::nullopt) {
        if (!view) {
            view = std::make_unique<MainView>(
                state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
                MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
            view->resize(1366, 768);
            view->show();
        }
        state->workspace().openSettings(section, panel);
        // Gives the view a turn to follow the new route before its content is read.
        QApplication::processEvents();
        return qobject_cast<SettingsPage*>(view->content());
    }

    std::string t(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<MainView> view;
};

TEST_F(SettingsPageTest, OnePageServesEverySectionAndAnotherSectionClosesASubpage) {
    // A QPointer turns null when its object is deleted, which the check after closing the settings
    // relies on.
    QPointer<SettingsPage> page = open(SettingsSection::dictation);
    ASSERT_TRUE(page);
    page->openSubpage(SettingsSubpage::of(SubpageKind::wishes));
    // The section already shown, asked for again: the subpage stays.
    EXPECT_EQ(open(SettingsSection::dictation), page.data());
    EXPECT_EQ(page->subpage(), SettingsSubpage::of(SubpageKind::wishes));
    EXPECT_EQ(open(SettingsSection::privacy), page.data());
    EXPECT_EQ(page->section(), SettingsSection::privacy);
    EXPECT_FALSE(page->subpage());
    // Closing the settings discards the page; opening them again makes a fresh one.
    state->workspace().setSettings(std::nullopt);
    QApplication::processEvents();
    // With no event loop running in the test, processEvents leaves objects marked by deleteLater
    // alive. Sending those events by hand makes the page really go before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page);
    EXPECT_TRUE(open(SettingsSection::privacy));
}

TEST_F(SettingsPageTest, TheHeaderNamesWhatIsShown) {
    // Four lines, one of them empty and one padded with blanks, make three terms, the number the
    // words row below expects. They are stored before the page opens, so its draft starts with
    // them.
    state->settings().store().save({{"dictationTerms", "Tolvex\n\n  Qt  \nOpenbox"}});
    SettingsPage* page = open(SettingsSection::translate);
    EXPECT_EQ(page->title(), t("ws.set.translate"));
    EXPECT_EQ(page->subtitle(), t("ws.set.translate.sub"));
    open(SettingsSection::account);
    EXPECT_EQ(page->subtitle(), t("s.ac.signInNote"));  // no account is signed in

    struct Row {
        SettingsSubpage sub;
        std::string title, subtitle;
    };
    const std::string formal = t("s.styleNamed", {{"name", t("style.formal.short")}});
    const std::vector<Row> rows{
        {SettingsSubpage::instruction(EditablePrompt::forStyle(TranslationStyle::formal)), t("s.instruction"),
         t("s.instructionSub", {{"what", formal}})},
        {SettingsSubpage::instruction({EditablePrompt::Kind::grammar}), t("s.instruction"),
         t("s.instructionSub", {{"what", t("s.quickFix")}})},
        {SettingsSubpage::instruction({EditablePrompt::Kind::interpreter}), t("s.instruction"),
         t("s.instructionSub", {{"what", t("ws.page.interpreter")}})},
        // The terms are counted as the dictation reads them, not as lines.
        {SettingsSubpage::of(SubpageKind::words), t("s.words"),
         t("s.wordsSub", {{"n", state->ui().t().plural("ws.words", 3, {{"n", "3"}})}})},
        {SettingsSubpage::of(SubpageKind::wishes), t("s.wishes"), t("s.wishesSub")},
        {SettingsSubpage::of(SubpageKind::licenses), t("s.licenses"), t("s.licensesSub")},
    };
    // One page serves all the rows and no subpage is closed in between, so each row also checks
    // that a new subpage replaces the one before it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title + " / " + row.subtitle);
        page->openSubpage(row.sub);
        EXPECT_EQ(page->title(), row.title);
        EXPECT_EQ(page->subtitle(), row.subtitle);
        QApplication::processEvents();
        std::vector<std::string> shown;
        for (auto* label : page->findChildren<KitLabel*>())
            if (label->isVisible()) shown.push_back(label->text());
        // The page's own title() would not show that the header had changed on screen, so the
        // title must also be the text of a visible label.
        EXPECT_NE(std::find(shown.begin(), shown.end(), row.title), shown.end());
    }
}

// The words subpage's subtitle follows the terms as the draft holds them, edited there or elsewhere.
TEST_F(SettingsPageTest, TheWordsSubtitleFollowsTheDraftsTerms) {
    SettingsPage* page = open(SettingsSection::dictation, "words");
    // The terms go straight into the draft and not through the subpage's field, so the subtitle
    // has to follow the draft itself. Two lines give a count of 2.
    page->draft().setText("dictationTerms", "Tolvex\nOpenbox");
    QApplication::processEvents();
    const std::string expected = t("s.wordsSub", {{"n", state->ui().t().plural("ws.words", 2, {{"n", "2"}})}});
    EXPECT_EQ(page->subtitle(), expected);
    bool shown = false;
    // The same words must stand in a visible label, or the subtitle would be right only when asked
    // for.
    for (auto* label : page->findChildren<KitLabel*>()) shown |= label->isVisible() && label->text() == expected;
    EXPECT_TRUE(shown);
}

TEST_F(SettingsPageTest, TheBackButtonAndItsKeyCloseTheSubpage) {
    SettingsPage* page = open(SettingsSection::translate);
    EXPECT_FALSE(page->findChild<QAbstractButton*>("settings.subBack"));
    for (const bool byKey : {false, true}) {
        page->openSubpage(SettingsSubpage::instruction(EditablePrompt::forStyle(TranslationStyle::casual)));
        QApplication::processEvents();
        QAbstractButton* back = nullptr;
        // In the second round the button of the first may still be waiting for its deletion, so
        // only a visible one counts.
        for (auto* found : page->findChildren<QAbstractButton*>("settings.subBack"))
            if (found->isVisible()) back = found;
        ASSERT_TRUE(back);
        // Alt+Left is sent to the view and not to the button, so this round tests the shortcut
        // without the button's help.
        if (byKey) {
            view->activateWindow();
            QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        } else {
            back->click();
        }
        EXPECT_FALSE(page->subpage()) << byKey;
    }
}

// What a screen reader hears of every control Tab reaches on each settings page, in both languages: each has a name,
// and no two on one page share one (seven hotkey recorders, five instruction links read alike before).
TEST_F(SettingsPageTest, EveryControlOfEveryPageHasANameOfItsOwn) {
    for (const char* language : {"en", "ru"}) {
        // The language is written straight to the store, so the locale is reloaded by hand before
        // the pages are read.
        state->settings().store().save({{"uiLanguage", language}});
        state->ui().reloadLocale();
        for (const auto section : SettingsSections::allCases) {
            SettingsPage* page = open(section);
            QApplication::processEvents();
            // Made anew for each section: names have to differ within a page, while two pages may
            // use the same one.
            std::map<std::string, int> names;
            // The sidebar's entries are a group of their own, the tabs of the settings.
            const auto* sidebar = page->findChild<SettingsNav*>();
            for (QWidget* control : kit::keyboardStops(page)) {
                if (sidebar->isAncestorOf(control)) continue;
                QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
                ASSERT_TRUE(reader);
                const auto name = reader->text(QAccessible::Name).toStdString();
                EXPECT_FALSE(name.empty())
                    << language << " " << SettingsSections::rawValue(section) << ": "
                    << control->metaObject()->className() << " " << control->objectName().toStdString();
                // A missing name has already failed above. Counting it too would report several
                // nameless controls a second time, as sharing one name.
                if (!name.empty()) ++names[name];
            }
            for (const auto& [name, count] : names)
                EXPECT_EQ(count, 1) << language << " " << SettingsSections::rawValue(section) << ": \"" << name << "\"";
        }
    }
}

// In the main window, a section opened from the sidebar by keyboard keeps the keyboard on its entry, and one Tab
// goes into the section.
TEST_F(SettingsPageTest, ASectionOpenedByKeyboardKeepsTheKeyboardOnItsEntry) {
    SettingsPage* page = open(SettingsSection::translate);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto entry = [&](const QString& anchor) -> QWidget* {
        for (auto* found : page->findChildren<QWidget*>(anchor))
            if (found->isVisible()) return found;
        return nullptr;
    };
    entry("settings.nav.translate")->setFocus();
    // Down only moves the focus from translate to assist; it takes Return to open the section.
    // Each key goes to the widget that has the focus at that moment.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(page->section(), SettingsSection::assist);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "settings.nav.assist");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->objectName().startsWith("settings.nav")) << next->objectName().toStdString();
    // The name check above covers the section entries alone. The way back is called settings.back
    // and would pass it, so the whole sidebar is ruled out here.
    EXPECT_FALSE(page->findChild<SettingsNav*>()->isAncestorOf(next));
}

// Back from a style's instruction, the keyboard is on the link it came from, not at the top of the window.
TEST_F(SettingsPageTest, BackFromASubpageTheKeyboardIsOnTheLinkItCameFrom) {
    SettingsPage* page = open(SettingsSection::translate);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Collected afresh at each use, since opening and closing a subpage may replace the links. The
    // test therefore compares places in the list and keeps no pointer across the change.
    const auto links = [&] {
        std::vector<InstructionLink*> shown;
        for (auto* link : page->findChildren<InstructionLink*>())
            if (link->isVisible()) shown.push_back(link);
        return shown;
    };
    ASSERT_GE(links().size(), 3u);
    // The third link is used because focus on the first could also come from a page that simply
    // starts at its top.
    links()[2]->setFocus();
    QTest::keyClick(links()[2], Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(page->subpage());
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_FALSE(page->subpage());
    ASSERT_GE(links().size(), 3u);
    EXPECT_EQ(QApplication::focusWidget(), links()[2]);
}

TEST_F(SettingsPageTest, TheWordsPanelOpensItsSubpageAtEveryRequest) {
    SettingsPage* page = open(SettingsSection::dictation, "words");
    EXPECT_EQ(page->subpage(), SettingsSubpage::of(SubpageKind::words));
    page->closeSubpage();
    // The same section and panel as before: a repeated request must open the subpage again
    // although nothing in it differs.
    EXPECT_EQ(open(SettingsSection::dictation, "words"), page);
    EXPECT_EQ(page->subpage(), SettingsSubpage::of(SubpageKind::words));
    page->closeSubpage();
    // An unknown panel name is no error: the section is shown without a subpage.
    open(SettingsSection::dictation, "nothing of that name");
    EXPECT_FALSE(page->subpage());
}

TEST_F(SettingsPageTest, ADevelopmentRunChoosesTheFirstSubpage) {
    struct Row {
        const char* value;
        std::optional<SettingsSubpage> sub;
    };
    // Names are matched by exact case, so "words" opens a subpage and "Words" none. "instruction"
    // names no style, and the formal one is expected for it.
    const std::vector<Row> rows{
        {"instruction", SettingsSubpage::instruction(EditablePrompt::forStyle(TranslationStyle::formal))},
        {"words", SettingsSubpage::of(SubpageKind::words)},
        {"wishes", SettingsSubpage::of(SubpageKind::wishes)},
        {"licenses", SettingsSubpage::of(SubpageKind::licenses)},
        {"Words", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        view.reset();
        state.reset();
        // Set after the old state is gone and before the new one is made, so that each state is
        // created with its row's value in place.
        switches({{"TOLVEX_SNAPSHOT_SUB", row.value}});
        state = make();
        // Each row asks for the same section and names no panel, so the subpage can come only from
        // the switch.
        EXPECT_EQ(open(SettingsSection::about)->subpage(), row.sub);
    }
}

// A change that cannot be stored stays on screen, is said above the column and goes with the next one that can.
TEST_F(SettingsPageTest, AChangeThatCannotBeStoredIsSaidAndGoesWithTheNextWrite) {
    std::vector<std::set<std::string>> saved;
    // Each call adds one set of keys, so the list tells both how many writes succeeded and what
    // each of them carried.
    state->settings().onSaved = [&](const std::set<std::string>& keys) { saved.push_back(keys); };
    SettingsPage* page = open(SettingsSection::translate);
    // Finds a switch by the name a screen reader hears, among the visible ones. Pending events run
    // first, so that a column being rebuilt is not searched halfway.
    const auto toggle = [&](const std::string& key) -> AToggleSwitch* {
        QApplication::processEvents();
        for (auto* found : page->findChildren<SToggle*>())
            if (found->isVisible() && found->toggleSwitch()->accessibleName().toStdString() == t(key))
                return found->toggleSwitch();
        return nullptr;
    };
    const auto strip = [&]() -> AStrip* {
        // isVisibleTo asks about the strip and its parents up to the page, so the answer does not
        // depend on the window itself being shown.
        for (auto* found : page->findChildren<AStrip*>())
            if (found->isVisibleTo(page)) return found;
        return nullptr;
    };
    const auto config = support() / "config.json";
    std::filesystem::remove(config);
    // A folder that is not empty stands where the file belongs, so the write caused by the next
    // click fails.
    std::filesystem::create_directories(config / "inside");

    ASSERT_TRUE(toggle("ws.recentLanguages"));
    toggle("ws.recentLanguages")->click();
    // The switch and the draft both keep the new value although nothing was stored; the strip says
    // so, and onSaved has not been called.
    EXPECT_TRUE(toggle("ws.recentLanguages")->isOn());
    EXPECT_TRUE(page->draft().flag(SettingsKeys::recentLanguages));
    EXPECT_TRUE(strip());
    EXPECT_TRUE(saved.empty());

    std::filesystem::remove_all(config);
    toggle("s.tr.auto")->click();
    QApplication::processEvents();
    EXPECT_FALSE(strip());
    ASSERT_EQ(saved.size(), 1U);
    // A single write carries both keys: recentLanguages, left over from the failed attempt, and
    // sourceLanguage from the second click.
    EXPECT_EQ(saved[0], (std::set<std::string>{"recentLanguages", "sourceLanguage"}));
    // The local `config` is a path and hides the fixture's method of that name, hence the `this`.
    EXPECT_EQ(this->config()["recentLanguages"], true);
    EXPECT_EQ(this->config()["sourceLanguage"], "en");
}

// A save made elsewhere shows in the open page at once; an edit held back because hotkeys clash survives it.
TEST_F(SettingsPageTest, ASaveMadeElsewhereShowsAndAWithheldEditSurvivesIt) {
    // Stored before the page opens, so the draft starts from two hotkeys that do not clash.
    state->settings().store().save({{"hotkey", "Ctrl+Alt+Y"}, {"grammarHotkey", "Ctrl+Alt+G"}});
    SettingsPage* page = open(SettingsSection::assist);
    page->draft().setText("grammarHotkey", "Ctrl+Alt+Y");  // clashes with the translation hotkey: held back
    EXPECT_EQ(state->settings().store().all()["grammarHotkey"], "Ctrl+Alt+G");
    // This save goes round the draft, as one from elsewhere would. The page must take the new
    // target language without putting the stored hotkey back over the edit it withholds.
    ASSERT_TRUE(state->settings().save({{"targetLanguage", "fr"}}));
    QApplication::processEvents();
    EXPECT_EQ(page->draft().text(SettingsKeys::targetLanguage), "fr");
    EXPECT_EQ(page->draft().text(SettingsKeys::grammarHotkey), "Ctrl+Alt+Y");
    // Another section keeps the same draft with its held-back edit, and the same permission record.
    SettingsDraft* draft = &page->draft();
    PermissionsStatus* permissions = &page->permissions();
    EXPECT_EQ(open(SettingsSection::hotkeys), page);
    EXPECT_EQ(&page->draft(), draft);
    EXPECT_EQ(&page->permissions(), permissions);
    EXPECT_EQ(page->draft().text(SettingsKeys::grammarHotkey), "Ctrl+Alt+Y");
}

}  // namespace
}  // namespace tolvex::test
