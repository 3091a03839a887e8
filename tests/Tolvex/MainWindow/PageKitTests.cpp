/*
 * Checks the parts that the pages share: the header with its source chip and panel toggle, the
 * right panel and its rows, the sidebar, and the list of recent items. Widgets are built directly
 * over the fixture's state and driven through clicks or the route, and the results are read back
 * from the route, labels and tooltips. Recent items merge two stores, history entries and
 * interpreter sessions, and the sidebar reads the sessions in the background. Tests with a sidebar
 * therefore turn the event loop or the main queue before they look for its buttons, and look the
 * buttons up afresh after each change.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "InterpreterPage/InterpreterPage.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/WorkspaceSidebar.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/RecentItems.hpp"
#include "PageKit/RightPanel.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Text/InternetDate.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/qt/PlainText.hpp"

namespace tolvex::test {
namespace {

using Page = WorkspacePage;
using namespace std::chrono_literals;

// The child of that name on screen: a sidebar's old form lingers hidden until the next turn deletes it.
QAbstractButton* shownButton(const QWidget& parent, const char* name) {
    // isVisible() is true only if the parents are shown too, so a sidebar has to be shown before
    // its buttons can be found here. Null means that there is no such button or that it is hidden.
    for (auto* button : parent.findChildren<QAbstractButton*>(name))
        if (button->isVisible()) return button;
    return nullptr;
}

class PageKitTest : public AppStateFixture {
protected:
    PageKitTest() {
        // Written before make(), so that the state starts with history on.
        writeConfig({{"historyEnabled", true}});
        state = make();
    }

    WorkspaceRoute& route() { return state->workspace(); }

    HistoryEntry entry(const std::string& id, HistoryEntry::Kind kind, Clock::Date date) {
        return {
            .id = id, .kind = kind, .date = date, .source = "source " + id, .result = "result " + id, .place = "main"};
    }
    // Writes to the store alone. A test whose sidebar is already built must raise sessionsVersion
    // afterwards to have the sessions read again.
    void saveSession(const std::string& id, const std::string& createdAt, const std::string& updatedAt) {
        InterpreterSession session{.id = id, .title = "session " + id, .createdAt = createdAt, .updatedAt = updatedAt};
        state->records().sessions().save(session);
    }
    static std::string iso(Clock::Date date) { return InternetDate::format(date, false); }

    // Gives the ids in list order, so a comparison checks choice and order together. Sessions
    // carry the prefix "session-", which keeps them apart from entries.
    std::vector<std::string> recentIds(std::size_t limit = 4) {
        std::vector<std::string> ids;
        for (const RecentItem& item : RecentItems::of(state->settings(), state->records(), limit))
            ids.push_back(item.id);
        return ids;
    }

    std::unique_ptr<CountingState> state;
    // Cut to whole seconds, so that a date written into a session as text can come back equal to
    // the one an entry holds. One moment serves the whole test, which keeps the ages in minutes
    // exact.
    const Clock::Date now = std::chrono::time_point_cast<std::chrono::seconds>(Clock::real().date());
};

TEST_F(PageKitTest, TheKitsSizes) {
    // Height, minimum and maximum are all checked, since equal limits are what keep a layout from
    // stretching or squeezing the header.
    PageHeader header(state->ui(), state->workspace(), state->links(), state->account(), {"Title"});
    header.show();
    EXPECT_EQ(header.height(), 52);
    EXPECT_EQ(header.minimumHeight(), 52);
    EXPECT_EQ(header.maximumHeight(), 52);

    // Content that asks for 600 must not widen the panel. It stays at 272, and its column at 240,
    // which leaves 32 for the margins.
    auto* wide = new QWidget;
    wide->setMinimumWidth(600);
    RightPanel panel(state->workspace(), "Settings", SettingsSection::translate, nullptr, {wide});
    panel.resize(panel.sizeHint().width(), 500);
    panel.show();
    QApplication::processEvents();
    EXPECT_EQ(panel.width(), 272);
    EXPECT_EQ(panel.content()->width(), 240);

    WorkspaceSidebar sidebar(state->ui(), state->settings(), state->records(), state->links(), state->workspace());
    EXPECT_EQ(sidebar.width(), 232);
    // The sidebar is not shown here, yet it must follow the route: folding takes it from 232 to
    // 80.
    route().toggleSidebar();
    QApplication::processEvents();
    EXPECT_EQ(sidebar.width(), 80);
}

TEST_F(PageKitTest, TheHeaderShowsOnlyWhatItIsGiven) {
    const PageHeader bare(state->ui(), state->workspace(), state->links(), state->account(), {"Title"});
    EXPECT_EQ(bare.findChildren<KitLabel*>().size(), 1);
    EXPECT_TRUE(bare.findChildren<QAbstractButton*>().empty());

    int backs = 0;
    // With all parts given there is a second label for the subtitle, a source chip, a toggle for
    // the named page's panel and a back button that runs the callback. The bare header above has
    // one label and no button at all.
    PageHeader full(state->ui(), state->workspace(), state->links(), state->account(),
                    {"Title", "A subtitle", true, Page::translate, [&] { ++backs; }});
    EXPECT_EQ(full.findChildren<KitLabel*>().size(), 2);
    ASSERT_TRUE(full.findChild<QAbstractButton*>("ws.back"));
    ASSERT_TRUE(full.findChild<QAbstractButton*>("ws.source"));
    ASSERT_TRUE(full.findChild<QAbstractButton*>("ws.panelToggle"));
    full.findChild<QAbstractButton*>("ws.back")->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(PageKitTest, TheToggleSaysWhatItWillDoAlsoWhenNarrow) {
    PageHeader header(state->ui(), state->workspace(), state->links(), state->account(),
                      {"Title", "", std::nullopt, Page::correct});
    auto* toggle = header.findChild<QAbstractButton*>("ws.panelToggle");
    ASSERT_TRUE(toggle);
    const std::string hide = state->ui().t()("ws.hidePanel");
    const std::string show = state->ui().t()("ws.showPanel");
    // If both texts were the same, the tooltip checks below would pass whatever the toggle said.
    ASSERT_NE(hide, show);
    EXPECT_EQ(plainText(toggle->toolTip()), hide);
    toggle->click();
    EXPECT_FALSE(route().panelShown(Page::correct));
    EXPECT_EQ(plainText(toggle->toolTip()), show);

    // A work width of 700 is under the limit of 820, so the layout becomes narrow.
    route().measureWork(700, false);
    EXPECT_EQ(plainText(toggle->toolTip()), show);  // narrow: hidden until opened
    // In the narrow layout the same button opens the panel, and its text turns to hiding at once.
    toggle->click();
    EXPECT_EQ(plainText(toggle->toolTip()), hide);
}

TEST_F(PageKitTest, TheChipOpensTheModelsWhateverItsSource) {
    // With access set, the cloud chip has no need to ask for the sign-in, so both kinds of chip
    // lead to the models section.
    CloudAccess::set("http://127.0.0.1:9", "pass");
    for (const bool cloud : {true, false}) {
        // Each round starts with the settings closed and the palette open, the opposite of what
        // the click must leave behind. Otherwise the second round could pass on what the first one
        // did.
        route().setSettings(std::nullopt);
        route().setPaletteOpen(true);
        PageHeader header(state->ui(), state->workspace(), state->links(), state->account(), {"Title", "", cloud});
        header.findChild<QAbstractButton*>("ws.source")->click();
        EXPECT_EQ(route().settings(), SettingsSection::models);
        EXPECT_FALSE(route().settingsPanel());
        EXPECT_FALSE(route().paletteOpen());
    }
    // The access is static and not part of the fixture, so it is cleared here to keep it from
    // reaching the next test.
    CloudAccess::set("", std::nullopt);
}

// The cloud without an account: the chip asks for the sign-in, a click starts it, and once signed in it names the
// cloud again. This computer's chip is the same signed in or not.
TEST_F(PageKitTest, SignedOutTheCloudChipAsksForTheSignInAndAClickStartsIt) {
    std::vector<std::string> asked;
    // Replaces the real sign-in with a note in the list, so a click can be counted without
    // reaching an account.
    state->account().operations.signInWithAccount = [&] { asked.push_back("signIn"); };
    // Finds the chip and reads its label on each call, so the later checks see the current text
    // and not an earlier copy.
    const auto title = [](const PageHeader& header) { return header.findChild<AChip*>("ws.source")->label().title; };
    PageHeader local(state->ui(), state->workspace(), state->links(), state->account(), {"Title", "", false});
    EXPECT_EQ(title(local), "Tolvex Offline \u203A");
    PageHeader cloud(state->ui(), state->workspace(), state->links(), state->account(), {"Title", "", true});
    EXPECT_EQ(title(cloud), state->ui().t()("ws.signInToUse") + " \u203A");
    cloud.findChild<QAbstractButton*>("ws.source")->click();
    // Comparing the whole list shows that one click asks exactly once. The click also opens the
    // account section, not the models.
    EXPECT_EQ(asked, std::vector<std::string>{"signIn"});
    EXPECT_EQ(route().settings(), SettingsSection::account);

    // Both headers were built before the sign-in, so the cloud chip has to follow the account
    // while it is on screen.
    state->account().setSignedIn(AccountStore::Account{"a@b.c", "pass", "http://127.0.0.1:9"});
    EXPECT_EQ(title(cloud), "Tolvex Cloud \u203A");
    EXPECT_EQ(title(local), "Tolvex Offline \u203A");
    CloudAccess::set("", std::nullopt);
}

TEST_F(PageKitTest, TheSidebarSelectsOneItemAndActs) {
    WorkspaceSidebar sidebar(state->ui(), state->settings(), state->records(), state->links(), state->workspace());
    sidebar.show();
    struct Row {
        const char* name;
        std::function<void()> act;
        std::string selected;  // anchor of the one selected item; empty for none
    };
    // The rows run in order on one sidebar, and each starts from what the last one left. The third
    // row must close the settings that the second opened, and going to the sessions page selects
    // nothing because it has no item. Buttons are looked up inside the actions, when they run,
    // because the sidebar can replace its items in between.
    const std::vector<Row> rows{
        {"a page", [&] { route().go(Page::correct); }, "ws.nav.correct"},
        {"settings open", [&] { route().openSettings(SettingsSection::privacy, std::nullopt); }, "main.settings"},
        {"a page item closes the settings", [&] { shownButton(sidebar, "ws.nav.dictation")->click(); },
         "ws.nav.dictation"},
        {"the sessions page", [&] { route().go(Page::sessions); }, ""},
        {"the settings item opens the first section", [&] { shownButton(sidebar, "main.settings")->click(); },
         "main.settings"},
        {"folded to the rail",
         [&] {
             // The row before left the settings open, so going to a page must close them too. The
             // check after the loop confirms it.
             route().go(Page::interpreter);
             route().toggleSidebar();
         },
         "ws.nav.interpreter"},
    };
    for (const Row& row : rows) {
        row.act();
        QApplication::processEvents();
        std::vector<std::string> selected;
        // Hidden items are skipped: after folding, the old form's items can still be children and
        // still be marked as selected.
        for (auto* item : sidebar.findChildren<SidebarItem*>())
            if (item->isVisible() && item->look().selected) selected.push_back(item->objectName().toStdString());
        EXPECT_EQ(selected, row.selected.empty() ? std::vector<std::string>{} : std::vector{row.selected}) << row.name;
    }
    EXPECT_EQ(route().settings(), std::nullopt);

    // The settings item reopens the section that is open, without a panel.
    route().openSettings(SettingsSection::hotkeys, "keys");
    QApplication::processEvents();
    // The open section is kept and the panel "keys" is dropped, so the item does not jump back to
    // the first section.
    shownButton(sidebar, "main.settings")->click();
    EXPECT_EQ(route().settings(), SettingsSection::hotkeys);
    EXPECT_FALSE(route().settingsPanel());
    // No interpreter service: nothing is live.
    EXPECT_FALSE(sidebar.interpreterLive());
}

TEST_F(PageKitTest, TheFoldControlSaysWhatItWillDo) {
    WorkspaceSidebar sidebar(state->ui(), state->settings(), state->records(), state->links(), state->workspace());
    sidebar.show();
    // The click that ends the first round folds the sidebar, which is the state the second round
    // expects at its start.
    for (const bool collapsed : {false, true}) {
        // Lets the sidebar change its form before the button is looked up, as the one from the
        // last round may be hidden by now.
        QApplication::processEvents();
        auto* fold = shownButton(sidebar, "ws.sidebarToggle");
        ASSERT_TRUE(fold);
        EXPECT_EQ(plainText(fold->toolTip()), state->ui().t()(collapsed ? "ws.showMenu" : "ws.hideMenu"));
        fold->click();
        EXPECT_EQ(route().sidebarCollapsed(), !collapsed);
    }
}

TEST_F(PageKitTest, RecentItemsMergeTheStoresByDate) {
    // No entries and no sessions.
    EXPECT_TRUE(recentIds().empty());
    const auto at = [&](int minutesAgo) { return now - std::chrono::minutes(minutesAgo); };
    using Kind = HistoryEntry::Kind;
    state->records().history().add(entry("e8", Kind::translation, at(120)), 30);
    state->records().history().add(entry("e9", Kind::correction, at(60)), 30);
    state->records().history().add(entry("e10", Kind::dictation, at(0)), 30);
    // Sessions are placed by their last update, not by their creation. This one was created 400
    // minutes ago but updated 30 minutes ago, so it stands between the entries of 0 and 60
    // minutes.
    saveSession("s930", iso(at(400)), iso(at(30)));
    // Updated 180 minutes ago, it comes fifth, after the entry of 120 minutes, and the limit of 4
    // leaves it out.
    saveSession("s7", iso(at(500)), iso(at(180)));
    EXPECT_EQ(recentIds(), (std::vector<std::string>{"e10", "session-s930", "e9", "e8"}));

    const auto items = RecentItems::of(state->settings(), state->records(), 4);
    // The icon follows the kind of the entry, and a session has its own. The order is the one
    // checked above.
    EXPECT_EQ(items[0].icon, "micSmall");
    EXPECT_EQ(items[1].icon, "interp");
    EXPECT_EQ(items[2].icon, "pencil");
    EXPECT_EQ(items[3].icon, "translateSmall");
    EXPECT_EQ(items[1].title, "session s930");
}

TEST_F(PageKitTest, RecentSessionsAreCutBeforeTheyAreDated) {
    const auto at = [&](int minutesAgo) { return now - std::chrono::minutes(minutesAgo); };
    // Six sessions, newest created first; the oldest-created was updated last but is no candidate.
    saveSession("a", iso(at(10)), iso(at(10)));
    // Created 20 minutes ago, so it is a candidate, but its update lies far back and puts it last.
    // The text has fractions of a second and must be read all the same.
    saveSession("b", iso(at(20)), "2025-03-01T10:00:00.123Z");
    // Without an update date the creation date counts, so this one is 30 minutes old.
    saveSession("c", iso(at(30)), "");
    // Neither date can be read, so it is not listed, yet it still takes one of the four candidate
    // places.
    saveSession("d", "never", "never");
    saveSession("e", iso(at(50)), iso(at(50)));
    saveSession("f", iso(at(60)), iso(at(1)));
    // The cut to four by creation leaves a, b, c and d. Dating them then drops d and orders the
    // rest as a at 10 minutes, c at 30, and b last. The list stays at three, because e and f were
    // cut before and do not move up.
    EXPECT_EQ(recentIds(), (std::vector<std::string>{"session-a", "session-c", "session-b"}));

    // Of one date, the entry comes first.
    state->records().history().add(entry("same", HistoryEntry::Kind::translation, at(10)), 30);
    // The entry and session a are both exactly 10 minutes old, so this order comes from the rule
    // for ties and not from the dates.
    EXPECT_EQ(recentIds(2), (std::vector<std::string>{"same", "session-a"}));
}

TEST_F(PageKitTest, OldEntriesStayOut) {
    writeConfig({{"historyEnabled", true}, {"historyDays", 1}});
    // The state is made again so that it starts from the new config with its limit of one day.
    state = make();
    state->records().history().add(entry("old", HistoryEntry::Kind::translation, now - 48h), 365);
    state->records().history().add(entry("new", HistoryEntry::Kind::translation, now - 1h), 365);
    // RecentItems::of() is given the settings, so their one day decides: 48 hours is out and 1
    // hour is in.
    EXPECT_EQ(recentIds(), std::vector<std::string>{"new"});
}

TEST_F(PageKitTest, OpeningARecentItemGoesToItsPage) {
    using Kind = HistoryEntry::Kind;
    // A target holds either a whole history entry or the id of a session, and an entry's kind
    // decides the page.
    struct Row {
        RecentItem::Target target;
        Page page;
    };
    const std::vector<Row> rows{{entry("t", Kind::translation, now), Page::translate},
                                {entry("c", Kind::correction, now), Page::correct},
                                {entry("d", Kind::dictation, now), Page::dictation},
                                {RecentItem::Session{"s1"}, Page::sessions}};
    for (const Row& row : rows) {
        // Settings, palette and open entry are put into the state that open() must change, so that
        // a row cannot pass on what the one before it left.
        route().openSettings(SettingsSection::about, std::nullopt);
        route().setPaletteOpen(true);
        route().setOpenEntry(std::nullopt);
        RecentItem{"id", "title", "", now, row.target}.open(state->workspace());
        EXPECT_EQ(route().page(), row.page);
        EXPECT_FALSE(route().settings());
        EXPECT_FALSE(route().paletteOpen());
        // An entry is handed over whole, while a session travels as its id.
        if (const auto* held = std::get_if<HistoryEntry>(&row.target))
            EXPECT_EQ(route().openEntry(), *held);
        else
            EXPECT_EQ(route().openSessionId(), "s1");
    }
}

TEST_F(PageKitTest, ARememberedEntryShowsInTheSidebarAtOnceAsWritten) {
    WorkspaceSidebar sidebar(state->ui(), state->settings(), state->records(), state->links(), state->workspace());
    sidebar.show();
    // With no recent items there is no button for the whole history either. It appears together
    // with the first entry.
    EXPECT_FALSE(sidebar.findChild<QAbstractButton*>("ws.allHistory"));
    HistoryEntry remembered = entry("x", HistoryEntry::Kind::translation, now);
    // Markup in a result has to show as the characters that were written. Qt renders a tooltip
    // that looks like rich text, so the tooltip needs this as much as the label.
    remembered.result = "<b>x</b><img src=x>";
    // Goes through the records and not straight into the history store, and one event turn later
    // the sidebar that is already on screen must show it.
    state->records().remember(remembered);
    QApplication::processEvents();
    auto* row = shownButton(sidebar, "ws.recent.x");
    ASSERT_TRUE(row);
    EXPECT_TRUE(shownButton(sidebar, "ws.allHistory"));
    auto* title = row->findChild<KitLabel*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "<b>x</b><img src=x>");
    EXPECT_EQ(plainText(row->toolTip()), "<b>x</b><img src=x>");
    row->click();
    // The click opens the entry with its full content, including the result changed above.
    EXPECT_EQ(route().openEntry(), remembered);
}

TEST_F(PageKitTest, TheSidebarsRecentSessionsComeFromAReadOffTheMainThread) {
    const auto at = [&](int minutesAgo) { return now - std::chrono::minutes(minutesAgo); };
    // s0 is the newest and s5 the oldest, one minute apart.
    for (int i = 0; i < 6; ++i) saveSession("s" + std::to_string(i), iso(at(i)), iso(at(i)));
    WorkspaceSidebar sidebar(state->ui(), state->settings(), state->records(), state->links(), state->workspace());
    sidebar.show();
    // Built without touching the session folder; the newest few show once the read lands.
    EXPECT_FALSE(shownButton(sidebar, "ws.recent.session-s0"));
    // Runs the main queue until the background read has delivered its sessions. Four rows fit, so
    // s0 to s3 show and s4 and s5 do not.
    ASSERT_TRUE(main->runUntil([&] { return shownButton(sidebar, "ws.recent.session-s0") != nullptr; }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shownButton(sidebar, ("ws.recent.session-s" + std::to_string(i)).c_str()) != nullptr, i < 4) << i;

    saveSession("newest", iso(now), iso(now));
    // Saving alone does not tell the sidebar; the changed version makes it read the sessions
    // again.
    state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
    ASSERT_TRUE(main->runUntil([&] { return shownButton(sidebar, "ws.recent.session-newest") != nullptr; }));
    // The new session takes one of the four places, so s3, the oldest of those shown, drops out.
    EXPECT_FALSE(shownButton(sidebar, "ws.recent.session-s3"));
    shownButton(sidebar, "ws.recent.session-newest")->click();
    EXPECT_EQ(route().openSessionId(), "newest");
    EXPECT_EQ(route().page(), Page::sessions);
}

TEST_F(PageKitTest, PanelRows) {
    struct Row {
        const char* name;
        std::string title;
        int width;
        bool wraps;
    };
    // The three rows have the same width, so a difference in height comes from the title alone.
    const std::vector<Row> rows{
        {"no title", "", 240, false},
        {"short title", "Speed", 240, false},
        {"long title", "A title far too long to stand on one line of a right panel's row", 240, true},
    };
    for (const Row& row : rows) {
        auto* control = new QWidget;
        control->setFixedSize(40, 20);
        PanelRow panelRow(row.title, control);
        // As a panel's column lays it out: its height for the width it is given.
        const int height =
            panelRow.hasHeightForWidth() ? panelRow.heightForWidth(row.width) : panelRow.sizeHint().height();
        // Gives the row the height its title needs at this width, but not less than its minimum,
        // as a column would.
        panelRow.resize(row.width, std::max(height, panelRow.minimumHeight()));
        panelRow.show();
        QApplication::processEvents();
        const auto labels = panelRow.findChildren<KitLabel*>();
        EXPECT_EQ(labels.size(), row.title.empty() ? 0 : 1) << row.name;
        if (row.title.empty()) {
            // Without a title the control moves to the left margin of 12, where the title would
            // otherwise begin.
            EXPECT_EQ(control->x(), 12) << row.name;
        } else {
            EXPECT_EQ(labels.front()->x(), 12) << row.name;
            // QRect::right() is one less than the left edge plus the width, hence the 1. In a row
            // of 240 the control of 40 covers 188 to 227, and 227 + 1 is 240 - 12.
            EXPECT_EQ(control->geometry().right() + 1, row.width - 12) << row.name;
        }
        // 40 is the floor for each row, and just the title that wraps may go above it.
        EXPECT_GE(panelRow.height(), 40) << row.name;
        EXPECT_EQ(panelRow.height() > 40, row.wraps) << row.name;
    }
}

TEST_F(PageKitTest, TheInterpreterPageIsAHeaderUntilTheServiceExists) {
    // The state has no interpreter service here, so what the page shows is one header with the
    // translated title, ready before the service is.
    InterpreterPage page(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                         state->links(), state->account());
    auto* title = page.shown()->findChild<KitLabel*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), state->ui().t()("ws.page.interpreter"));
    EXPECT_EQ(page.shown()->findChildren<PageHeader*>().size(), 1);
}

}  // namespace
}  // namespace tolvex::test
