/*
 * Checks the route that remembers which page, settings section, sidebar fold and side panels the
 * main window shows, and the ids those are stored under. The identity tests compare the page and
 * section tables directly. The route tests drive one route through its setters and read the
 * outcome from its getters, from the defaults file, or from a second route built over that file. A
 * route takes its starting state from the file, so stored values are written before it is
 * constructed. The layout tests feed widths through `measureWork`, which decides whether the
 * layout is narrow and therefore how the panels and the sidebar toggle behave.
 */
#include <QSettings>
#include <gtest/gtest.h>

#include "State/WorkspaceRoute.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using Page = WorkspacePage;

// A route over a defaults file in a temporary config folder; `reread` is a second route over the same file.
class WorkspaceRouteTest : public testing::Test {
protected:
    TempDir dir;
    // Built from `dir`, so it must stay declared after it: members are initialised in declaration
    // order.
    std::filesystem::path file = dir / "config" / "tolvex.conf";

    // A fresh QSettings on each call. The braced return constructs it in place, which is needed
    // because a QObject cannot be copied.
    QSettings defaults() const { return {QString::fromStdString(file.string()), QSettings::IniFormat}; }
    WorkspaceRoute reread() const { return WorkspaceRoute(file); }
};

TEST(WorkspaceIdentities, PagesAndSectionsGoByTheirExactIds) {
    EXPECT_EQ(WorkspacePages::named("history"), Page::history);
    // "grammar" is no page id here, yet a stored "grammar" still opens the correct page: that
    // mapping belongs to the route's reading of the file, not to `named`.
    for (const char* name : {"grammar", "Translate", ""}) EXPECT_FALSE(WorkspacePages::named(name)) << name;
    for (const Page page : WorkspacePages::allCases)
        EXPECT_EQ(WorkspacePages::named(WorkspacePages::rawValue(page)), page);
    // Order is pinned along with membership; `tasks` below is the same order without sessions and
    // history.
    EXPECT_EQ(std::vector(WorkspacePages::allCases.begin(), WorkspacePages::allCases.end()),
              (std::vector{Page::translate, Page::correct, Page::dictation, Page::interpreter, Page::sessions,
                           Page::history}));
    EXPECT_EQ(std::vector(WorkspacePages::tasks.begin(), WorkspacePages::tasks.end()),
              (std::vector{Page::translate, Page::correct, Page::dictation, Page::interpreter}));

    for (const SettingsSection section : SettingsSections::allCases)
        EXPECT_EQ(SettingsSections::named(SettingsSections::rawValue(section)), section);
    EXPECT_FALSE(SettingsSections::named("Models"));
    EXPECT_EQ(SettingsSections::groupNamed("general"), SettingsSections::Group::general);
    EXPECT_FALSE(SettingsSections::groupNamed("General"));
}

// A failed comparison of pages and sections names them.
TEST(WorkspaceIdentities, PagesAndSectionsPrintAsTheirIds) {
    EXPECT_EQ(testing::PrintToString(WorkspacePage::interpreter), "interpreter");
    EXPECT_EQ(testing::PrintToString(SettingsSection::models), "models");
    // GoogleTest prints an optional as its value in parentheses, so the section's own printer is
    // reached through it too.
    EXPECT_EQ(testing::PrintToString(std::optional(SettingsSection::about)), "(about)");
}

TEST(WorkspaceIdentities, SectionsFallInTheirGroupsInOrder) {
    using Group = SettingsSections::Group;
    // Models is a general section.
    const std::vector<Group> groups{Group::features, Group::features, Group::features, Group::features,
                                    Group::general,  Group::general,  Group::general,  Group::general,
                                    Group::general,  Group::account,  Group::account};
    // Groups are collected in the order of `allCases`, four features, five general and two
    // account, so a section that is added, dropped or moved across a group boundary fails here.
    std::vector<Group> found;
    for (const SettingsSection section : SettingsSections::allCases) found.push_back(SettingsSections::group(section));
    EXPECT_EQ(found, groups);
    // The list above only pins positions; this ties the name to its group.
    EXPECT_EQ(SettingsSections::group(SettingsSection::models), Group::general);
}

TEST(WorkspaceIdentities, EveryTabHasItsSection) {
    // Tab and section names differ in places (provider opens models, voice opens dictation, styles
    // opens translate), so the mapping cannot be derived from the names.
    const std::vector<std::pair<SettingsTab, SettingsSection>> table{
        {SettingsTab::provider, SettingsSection::models},  {SettingsTab::assistant, SettingsSection::assist},
        {SettingsTab::voice, SettingsSection::dictation},  {SettingsTab::interpreter, SettingsSection::interpreter},
        {SettingsTab::styles, SettingsSection::translate}, {SettingsTab::appearance, SettingsSection::appearance},
        {SettingsTab::hotkeys, SettingsSection::hotkeys},  {SettingsTab::permissions, SettingsSection::permissions},
        {SettingsTab::licenses, SettingsSection::about}};
    for (const auto& [tab, section] : table) EXPECT_EQ(SettingsSections::of(tab), section);
}

TEST_F(WorkspaceRouteTest, TheStoredPageComesBackMapped) {
    struct Row {
        std::optional<QString> stored;
        Page page;
    };
    // An unknown id and a missing key both fall back to the translate page.
    for (const Row& row : std::vector<Row>{{"grammar", Page::correct},
                                           {"sessions", Page::sessions},
                                           {"dictation", Page::dictation},
                                           {"foo", Page::translate},
                                           {std::nullopt, Page::translate}}) {
        {
            // `clear` drops the previous row's key, so the last row really has none stored. The
            // inner scope ends the QSettings object, which writes its changes out before `reread`
            // looks at the file.
            QSettings stored = defaults();
            stored.clear();
            if (row.stored) stored.setValue("mainWindowView", *row.stored);
        }
        EXPECT_EQ(reread().page(), row.page) << (row.stored ? row.stored->toStdString() : "none");
    }
}

TEST_F(WorkspaceRouteTest, TheFoldAndTheHiddenPanelsSurviveARestart) {
    {
        // No width has been measured yet, so the route counts as wide and the two toggles go into
        // the stored set of hidden panels. The scope destroys the route, leaving the file as the
        // only carrier of its state.
        WorkspaceRoute route(file);
        EXPECT_FALSE(route.sidebarCollapsed());
        EXPECT_TRUE(route.hiddenPanels().empty());
        route.togglePanel(Page::translate);
        route.togglePanel(Page::dictation);
        route.toggleSidebar();
        route.go(Page::interpreter);
    }
    const WorkspaceRoute again = reread();
    EXPECT_TRUE(again.sidebarCollapsed());
    EXPECT_EQ(again.hiddenPanels(), (std::set<std::string>{"translate", "dictation"}));
    EXPECT_EQ(again.page(), Page::interpreter);
    EXPECT_FALSE(again.panelShown(Page::translate));
    EXPECT_TRUE(again.panelShown(Page::correct));
}

TEST_F(WorkspaceRouteTest, GoingToHistoryOpensThePaletteOverThePage) {
    WorkspaceRoute route(file);
    route.go(Page::correct);
    route.openSettings(SettingsSection::privacy, std::nullopt);
    int told = 0;
    QObject::connect(&route, &WorkspaceRoute::changed, [&] { ++told; });
    // History is not kept as a page: going there leaves the settings and opens the palette, while
    // the page underneath, in memory and in the file, stays the correct one.
    route.go(Page::history);
    EXPECT_FALSE(route.settings());
    EXPECT_TRUE(route.paletteOpen());
    EXPECT_EQ(route.page(), Page::correct);
    // Only "more than none" is required of the first call, since leaving the settings and opening
    // the palette may each be told. The repeated call changes nothing and must add no signal.
    const int afterFirst = told;
    EXPECT_GT(afterFirst, 0);
    route.go(Page::history);
    EXPECT_EQ(told, afterFirst);
    EXPECT_EQ(reread().page(), Page::correct);

    route.go(Page::dictation);
    EXPECT_FALSE(route.paletteOpen());
    EXPECT_EQ(defaults().value("mainWindowView").toString(), "dictation");
}

TEST_F(WorkspaceRouteTest, EveryOpeningOfTheSettingsIsCounted) {
    WorkspaceRoute route(file);
    route.setPaletteOpen(true);
    route.openSettings(SettingsSection::models, std::nullopt);
    // The same section again leaves the visible state as it was; the count going from 1 to 2 is
    // what lets a listener notice the second request.
    route.openSettings(SettingsSection::models, std::nullopt);
    EXPECT_EQ(route.settings(), SettingsSection::models);
    EXPECT_FALSE(route.settingsPanel());
    EXPECT_EQ(route.settingsAsked(), 2);
    EXPECT_FALSE(route.paletteOpen());
    route.openSettings(SettingsSection::models, "local");
    EXPECT_EQ(route.settingsPanel(), "local");
    // Going to a page leaves the panel name as it was.
    route.go(Page::translate);
    EXPECT_FALSE(route.settings());
    EXPECT_EQ(route.settingsPanel(), "local");
}

// "Settings…" without a section goes back to where the user was in the settings.
TEST_F(WorkspaceRouteTest, TheLastSectionShownIsRememberedAfterLeaving) {
    WorkspaceRoute route(file);
    // The starting value, before any section was opened.
    EXPECT_EQ(route.lastSettings(), SettingsSection::translate);
    route.openSettings(SettingsSection::hotkeys, std::nullopt);
    route.go(Page::correct);
    EXPECT_EQ(route.lastSettings(), SettingsSection::hotkeys);
    route.setSettings(SettingsSection::account);
    // Clearing the section leaves the remembered one alone, so it is the last real section that
    // survives, whichever setter showed it.
    route.setSettings(std::nullopt);
    EXPECT_EQ(route.lastSettings(), SettingsSection::account);
}

TEST_F(WorkspaceRouteTest, PanelsFollowTheLayout) {
    WorkspaceRoute route(file);
    route.measureWork(1000, true);
    EXPECT_TRUE(route.panelShown(Page::translate));
    route.togglePanel(Page::translate);
    EXPECT_FALSE(route.panelShown(Page::translate));
    route.togglePanel(Page::translate);
    EXPECT_TRUE(route.panelShown(Page::translate));

    // The toggles above may have left the key behind; with it gone, the later `contains` check
    // shows whether the narrow toggle wrote anything.
    defaults().remove("hiddenPanels");
    // While narrow, panels start hidden and a toggle shows one for the time being, without
    // touching the stored set.
    route.measureWork(700, false);
    ASSERT_TRUE(route.narrow());
    EXPECT_FALSE(route.panelShown(Page::correct));
    route.togglePanel(Page::correct);
    EXPECT_TRUE(route.panelShown(Page::correct));
    EXPECT_FALSE(defaults().contains("hiddenPanels"));

    // Turning wide forgets the panels shown while narrow, so at 700 again the correct page's panel
    // is back to hidden.
    route.measureWork(900, false);
    EXPECT_FALSE(route.narrow());
    EXPECT_TRUE(route.shownWhileNarrow().empty());
    route.measureWork(700, false);
    EXPECT_FALSE(route.panelShown(Page::correct));
}

TEST_F(WorkspaceRouteTest, TheNarrowRule) {
    struct Row {
        const char* name;
        bool collapsed;
        std::vector<std::pair<double, bool>> widths;  // width, first laid out
        bool narrow;
    };
    // Expanded, the limit is 820. Collapsed, it depends on the way there: 900 is narrow when first
    // laid out but stays wide when reached from 1200, and once narrow it takes 972 to become wide
    // again.
    const std::vector<Row> rows{
        {"819 expanded", false, {{819, true}}, true},
        {"820 expanded", false, {{820, true}}, false},
        {"900 first laid out collapsed", true, {{900, true}}, true},
        {"900 reached from wide, collapsed", true, {{1200, true}, {900, false}}, false},
        {"collapsed narrow until 972", true, {{900, true}, {971, false}}, true},
        {"collapsed wide again at 972", true, {{900, true}, {972, false}}, false},
        {"below 820 always narrow", true, {{1200, true}, {819, false}}, true},
    };
    for (const Row& row : rows) {
        QSettings stored = defaults();
        stored.setValue("sidebarCollapsed", row.collapsed);
        // `stored` is still alive when the route opens the file, so its change is written out by
        // hand.
        stored.sync();
        WorkspaceRoute route(file);
        for (const auto& [width, first] : row.widths) route.measureWork(width, first);
        EXPECT_EQ(route.narrow(), row.narrow) << row.name;
        EXPECT_EQ(route.workWidth(), row.widths.back().first) << row.name;
    }
}

TEST_F(WorkspaceRouteTest, ExpandingWidensTheWindowToKeepTheWorkArea) {
    struct Row {
        const char* name;
        bool collapsed;
        double width;
        bool narrow;
        std::vector<double> widened;
    };
    // The window grows by what is lacking to 972: 972 - 900 = 72, while 1000 already has enough. A
    // narrow layout asks for nothing, and neither does folding the sidebar.
    const std::vector<Row> rows{{"900 wide", true, 900, false, {72}},
                                {"1000 wide", true, 1000, false, {}},
                                {"narrow", true, 700, true, {}},
                                {"collapsing", false, 900, false, {}}};
    for (const Row& row : rows) {
        {
            QSettings stored = defaults();
            stored.setValue("sidebarCollapsed", row.collapsed);
        }
        WorkspaceRoute route(file);
        // Passing false for the first layout keeps the collapsed 900 row wide; laid out first at
        // 900 it would be narrow and would not widen.
        route.measureWork(row.width, false);
        ASSERT_EQ(route.narrow(), row.narrow) << row.name;
        std::vector<double> widened;
        route.setWidenWindow([&](double extra) { widened.push_back(extra); });
        route.toggleSidebar();
        EXPECT_EQ(widened, row.widened) << row.name;
        EXPECT_EQ(route.sidebarCollapsed(), !row.collapsed) << row.name;
        EXPECT_EQ(reread().sidebarCollapsed(), !row.collapsed) << row.name;
    }
}

TEST_F(WorkspaceRouteTest, AnEqualWriteTellsNoOneButStillKeepsTheValue) {
    WorkspaceRoute route(file);
    int told = 0;
    QObject::connect(&route, &WorkspaceRoute::changed, [&] { ++told; });
    // Both values equal the starting ones, so no signal is sent, but the keys still appear in the
    // file.
    route.setPage(Page::translate);
    route.setSidebarCollapsed(false);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(defaults().value("mainWindowView").toString(), "translate");
    EXPECT_TRUE(defaults().contains("sidebarCollapsed"));
    // Setting the widening callback counts as a change, even when the callback is empty.
    route.setWidenWindow({});
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace tolvex::test
