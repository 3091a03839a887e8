/*
 * Works the settings page for privacy with real mouse clicks over a state made from a written
 * config, then compares the config, the history and what the page shows. A test first calls start,
 * which makes the state and the draft, and then page, which builds the page on them. The helpers
 * look controls up in the live window at the time of the call, because a write makes the page
 * rebuild itself. Where a loop shows several configs, the window is dropped before the next start
 * replaces what the page was built on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/SLinkStrip.hpp"
#include "SettingsSection/SNest.hpp"
#include "SettingsSection/SPrivacy.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/AlertDriver.hpp"

namespace tolvex::test {
namespace {

namespace fs = std::filesystem;

class SPrivacyTest : public SettingsPageFixture {
protected:
    std::string text(const std::string& key) const { return state->ui().t()(key); }

    // Gives null unless exactly one dropdown is visible, so callers assert on it first. Call it
    // again after a pick instead of keeping the pointer: the rebuild may have replaced the
    // control.
    ADropdownBase* days() {
        auto found = controls<ADropdownBase>();
        return found.size() == 1 ? found[0] : nullptr;
    }
    // Dates the entry by the state's own clock and adds it with the same 30 that kept() reads
    // with, so an entry stored here is counted there.
    void storeEntry(const std::string& id) {
        state->records().history().add({.id = id,
                                        .kind = HistoryEntry::Kind::dictation,
                                        .date = state->records().clock().date(),
                                        .result = "kept " + id},
                                       30);
    }
    std::size_t kept() const { return state->records().history().entries(30).size(); }
    // Compares the whole text of each visible strip, so a strip with other or additional words
    // does not count; a strip without a text is passed over.
    bool showsNotChanged() {
        for (auto* strip : controls<AStrip>())
            if (strip->findChild<KitText*>() &&
                strip->findChild<KitText*>()->document().toPlainText().toStdString() == text("ws.historyNotChanged"))
                return true;
        return false;
    }
    // Presses the clear button and gives the prompt's answer, then waits until the prompt has gone.
    void clear(bool yes) {
        bool answered = false;
        // Set before the click, so that the answer is ready when the prompt appears.
        whenAlertShown([&](DialogPanel& panel) {
            answered = true;
            EXPECT_EQ(panel.alert()->messageText, text("ws.clearHistoryTitle"));
            // Button 0 confirms and button 1 declines.
            panel.findChild<QAbstractButton*>(yes ? "dialog.button.0" : "dialog.button.1")->click();
        });
        auto* button = window->findChild<AButton*>();
        // ASSERT needs a function that returns void, and a failure here leaves clear() but not the
        // test that called it.
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
        QApplication::processEvents();
    }
};

TEST_F(SPrivacyTest, TheDaysKeptShowWhatTheHistoryKeepsAndAreRewrittenOnlyByAPick) {
    struct Row {
        const char* name;
        nlohmann::json stored;
        std::string shown;
    };
    // Numbers are held within 1 to 365: 0 shows as 1 day and 400 as 365 days. A Boolean or a text
    // shows the same 30 days as no value at all, and 14 shows as it is although the popup does not
    // offer it.
    const std::vector<Row> rows{
        {"none", nullptr, "30 days"},
        {"below the range", 0, "1 day"},
        {"beyond it", 400, "365 days"},
        {"a fraction", 29.6, "30 days"},
        {"a Boolean", true, "30 days"},
        {"a text", "week", "30 days"},
        {"not one of the choices", 14, "14 days"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null in the table stands for an absent key: the config is then an empty object, not
        // one with a null in it.
        start(row.stored.is_null() ? nlohmann::json::object() : nlohmann::json{{"historyDays", row.stored}});
        // Read before the page is built, so the comparison below shows that displaying a corrected
        // value writes nothing back: a stored 400 shows as 365 days and stays 400.
        const nlohmann::json stored = config();
        page<SPrivacy>(state->ui(), state->records(), state->workspace());
        ASSERT_TRUE(days());
        EXPECT_EQ(days()->title(), row.shown);
        EXPECT_EQ(nameOf(days()).toStdString(), text("s.pr.keep") + ": " + row.shown);
        EXPECT_EQ(config(), stored);
        window.reset();
    }
    // The choices are the four, whatever is stored; a pick is stored as it is.
    start({{"historyDays", 14}});
    page<SPrivacy>(state->ui(), state->records(), state->workspace());
    EXPECT_EQ(popupTitles(*days()), (std::vector<std::string>{"7 days", "30 days", "90 days", "365 days"}));
    ASSERT_TRUE(pickInPopup(*days(), "90 days"));
    // The pick must reach the stored config, the live settings and the rebuilt dropdown alike.
    EXPECT_EQ(config()["historyDays"], 90);
    EXPECT_EQ(state->settings().historyDays(), 90);
    EXPECT_EQ(days()->title(), "90 days");
}

TEST_F(SPrivacyTest, TheSwitchesReadAsTheHistoryDoesAndStoreTheirKeys) {
    // A text where a Boolean belongs does not count as on, even when it says yes.
    start({{"historyOtherApps", "yes"}});
    page<SPrivacy>(state->ui(), state->records(), state->workspace());
    // The main window's and other apps' results are kept only when switched on, dictations unless switched off.
    EXPECT_FALSE(toggle("s.pr.window")->toggleSwitch()->isOn());
    EXPECT_FALSE(toggle("s.pr.apps")->toggleSwitch()->isOn());
    EXPECT_TRUE(toggle("s.pr.dictations")->toggleSwitch()->isOn());
    // Each switch is flipped once away from the state checked above, so the first two end on and
    // the dictations end off.
    for (const auto& [label, key, now] :
         std::vector<std::tuple<std::string, std::string, bool>>{{"s.pr.window", "historyEnabled", true},
                                                                 {"s.pr.apps", "historyOtherApps", true},
                                                                 {"s.pr.dictations", "historyDictations", false}}) {
        flip(label);
        EXPECT_EQ(config()[key], now) << key;
        EXPECT_EQ(toggle(label)->toggleSwitch()->isOn(), now) << key;
    }
    // What the switches now say is what the history does.
    EXPECT_FALSE(state->records().remember({.kind = HistoryEntry::Kind::dictation, .result = "dictated"}));
}

TEST_F(SPrivacyTest, TheStripOpensThePolicyAndTheSessionsRowTheInterpreterSection) {
    for (const auto& [site, opened] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"https://example.org", {"https://example.org/privacy"}}, {"no address", {}}}) {
        SCOPED_TRACE(site);
        // The list of opened addresses outlives a row, so without this the second row would still
        // see the first one's address.
        calls.opened.clear();
        // Comes before start, which makes the state from the environment.
        switches({{"TOLVEX_SITE_URL", site}});
        start();
        page<SPrivacy>(state->ui(), state->records(), state->workspace());
        auto* strip = window->findChild<SLinkStrip*>();
        ASSERT_TRUE(strip);
        // The link keeps its words in both rows, also when the site is no address and a click
        // opens nothing.
        EXPECT_EQ(strip->linkButton()->findChild<KitText*>()->document().toPlainText().toStdString(),
                  text("s.pr.strip") + " " + text("s.pr.policy") + " \u2197");
        QTest::mouseClick(strip->linkButton(), Qt::LeftButton, {}, strip->linkButton()->rect().center());
        EXPECT_EQ(calls.opened, opened);
        window.reset();
    }
    // The loop dropped its last window but not the state, so a new page can be built on it without
    // another start.
    page<SPrivacy>(state->ui(), state->records(), state->workspace());
    auto* sessions = window->findChild<SNest*>();
    ASSERT_TRUE(sessions);
    QTest::mouseClick(sessions, Qt::LeftButton, {}, sessions->rect().center());
    EXPECT_EQ(state->workspace().settings(), SettingsSection::interpreter);
}

TEST_F(SPrivacyTest, ClearingEmptiesTheHistoryOnlyWhenItsFileGoes) {
    start();
    storeEntry("a");
    storeEntry("b");
    ASSERT_TRUE(fs::exists(support() / "history.json"));
    // The version must rise by one with each clearing that succeeds and stay put when one is
    // declined or fails.
    const auto version = state->records().historyVersion();
    page<SPrivacy>(state->ui(), state->records(), state->workspace());

    clear(false);
    EXPECT_EQ(kept(), 2U);
    EXPECT_EQ(state->records().historyVersion(), version);

    // A folder in the file's place cannot be removed: the history stays as it was, and the page says so.
    fs::remove(support() / "history.json");
    // The inner folder matters: std::filesystem::remove deletes an empty folder but fails on one
    // that holds something.
    fs::create_directories(support() / "history.json" / "inside");
    clear(true);
    // Both entries are still given although their file is gone, so the history answers from memory
    // here.
    EXPECT_EQ(kept(), 2U);
    EXPECT_EQ(state->records().historyVersion(), version);
    EXPECT_TRUE(showsNotChanged());

    // Takes the whole tree, which a plain remove would refuse. With the obstacle gone the same
    // press succeeds, and the notice left by the failure has to go too.
    fs::remove_all(support() / "history.json");
    clear(true);
    EXPECT_EQ(kept(), 0U);
    // The declined and the failed attempt added nothing, so the first success makes it one more.
    EXPECT_EQ(state->records().historyVersion(), version + 1);
    EXPECT_FALSE(showsNotChanged());

    // With no file at all the history is emptied and counted all the same.
    storeEntry("c");
    fs::remove(support() / "history.json");
    clear(true);
    EXPECT_EQ(kept(), 0U);
    EXPECT_EQ(state->records().historyVersion(), version + 2);
    EXPECT_FALSE(showsNotChanged());
}

}  // namespace
}  // namespace tolvex::test
