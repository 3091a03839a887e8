/*
 * Checks the state behind a popup list: which rows a query leaves on view, which of those can be
 * chosen, and which one is highlighted. The constructor places the first highlight, setQuery
 * filters and places it anew, and move and hover change it afterwards. pickHighlighted then
 * answers with the entry to pick, or null. Rows are told apart by id, not by position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kit/Popups/PopupListModel.hpp"

namespace tolvex {
namespace {

using Kind = AMenuEntry::Kind;

// The kind is left at its default, which the model treats as an item.
AMenuEntry item(int id, std::string title, bool enabled = true, bool checked = false) {
    AMenuEntry entry;
    entry.id = id;
    entry.title = std::move(title);
    entry.enabled = enabled;
    entry.checked = checked;
    return entry;
}

AMenuEntry row(int id, Kind kind, std::string title = {}) {
    AMenuEntry entry;
    entry.id = id;
    entry.kind = kind;
    entry.title = std::move(title);
    return entry;
}

std::vector<int> ids(const std::vector<const AMenuEntry*>& rows) {
    std::vector<int> out;
    for (const auto* entry : rows) out.push_back(entry->id);
    return out;
}

// `items` items with ids from 0, after a header and with a separator in the middle; the disabled ones by id.
std::vector<AMenuEntry> list(int items, std::vector<int> disabled = {}) {
    // Ids 100 and 101 keep the header and separator apart from the item ids, which start at 0.
    std::vector<AMenuEntry> entries{row(100, Kind::header, "Languages")};
    for (int i = 0; i < items; ++i) {
        // The separator goes before item number items / 2: before 3 in a list of 6, before 2 in a
        // list of 4.
        if (i == items / 2) entries.push_back(row(101, Kind::separator));
        entries.push_back(
            item(i, "Item " + std::to_string(i), std::find(disabled.begin(), disabled.end(), i) == disabled.end()));
    }
    return entries;
}

TEST(PopupListModel, MoreThanTwelveItemsGetASearchFieldDisabledOnesCounting) {
    // Twelve items make 14 rows with the header and separator, and those two do not count towards
    // the limit. Thirteen items with three disabled are still searchable.
    EXPECT_FALSE(PopupListModel(list(12), "").searchable());
    EXPECT_TRUE(PopupListModel(list(13, {0, 5, 12}), "").searchable());
    EXPECT_FALSE(PopupListModel({}, "").searchable());
}

TEST(PopupListModel, TheQueryFiltersItemsByTitleInAnyLetterCase) {
    std::vector<AMenuEntry> entries{
        row(0, Kind::header, "Recent"), item(1, "English"), row(2, Kind::separator), item(3, "Русский"),
        item(4, "Deutsch", false),      item(5, "日本語"),  item(6, "Émoji 😀"),      item(7, "İzmir")};
    entries[1].detail = "Russian";  // never searched
    struct Case {
        const char* query;
        const char* locale;
        std::vector<int> shown;
    };
    // Blanks around a query are dropped, so "  glis " finds "English" by its middle, and a query
    // of blanks alone keeps the headers and separators on view. The locale guides the letter case:
    // in Turkish, İ is the capital of i, so "izmir" finds "İzmir".
    for (const auto& [query, locale, shown] : {
             Case{"", "", {0, 1, 2, 3, 4, 5, 6, 7}},
             Case{" \t ", "", {0, 1, 2, 3, 4, 5, 6, 7}},
             Case{"  glis ", "", {1}},
             Case{"ENGL", "", {1}},
             Case{"русс", "ru", {3}},
             Case{"РУС", "ru", {3}},
             Case{"russian", "", {}},
             Case{"deut", "", {4}},  // disabled items stay on view
             Case{"本", "ja", {5}},
             Case{"émoji 😀", "", {6}},
             Case{"emoji", "", {}},   // accents are not folded
             Case{"recent", "", {}},  // headers never match
             Case{"izmir", "tr", {7}},
             Case{"xyz", "", {}},
         }) {
        PopupListModel model(entries, locale);
        model.setQuery(query);
        EXPECT_EQ(ids(model.shown()), shown) << "query '" << query << "'";
    }
}

TEST(PopupListModel, ChoosableRowsAreTheEnabledItemsOnView) {
    PopupListModel model(list(4, {1}), "");
    EXPECT_EQ(ids(model.choosable()), (std::vector<int>{0, 2, 3}));
    // The one match is disabled: it stays on view but leaves nothing to choose.
    model.setQuery("item 1");
    EXPECT_EQ(ids(model.shown()), std::vector<int>{1});
    EXPECT_TRUE(model.choosable().empty());
}

TEST(PopupListModel, TheFirstCheckedEntryElseTheFirstChoosableIsHighlightedFirst) {
    struct Case {
        std::vector<AMenuEntry> entries;
        std::optional<int> highlighted;
    };
    auto checkedHeader = row(9, Kind::header, "Header");
    checkedHeader.checked = true;
    // A check mark outweighs being choosable: a checked header or disabled item takes the
    // highlight, and the earliest checked entry wins. Only without one does the first enabled item
    // get it, so a header followed by a disabled item leaves no highlight.
    for (const auto& [entries, highlighted] : {
             Case{{item(0, "a", false), item(1, "b"), item(2, "c", true, true)}, 2},
             Case{{item(0, "a"), item(1, "b", false, true), item(2, "c", true, true)}, 1},
             Case{{checkedHeader, item(0, "a")}, 9},
             Case{{row(5, Kind::header, "h"), item(0, "a", false), item(1, "b")}, 1},
             Case{{row(5, Kind::header, "h"), item(0, "a", false)}, std::nullopt},
             Case{{}, std::nullopt},
         }) {
        EXPECT_EQ(PopupListModel(entries, "").highlighted(), highlighted);
    }
}

TEST(PopupListModel, ANewQueryHighlightsItsFirstChoosableRowOrNone) {
    PopupListModel model(list(13, {3}), "");
    model.move(1);
    model.setQuery("3");  // "Item 3" is disabled, "Item 13" does not exist
    EXPECT_EQ(model.highlighted(), std::nullopt);
    // Items 1, 10, 11 and 12 match, and the first of them is highlighted.
    model.setQuery("1");
    EXPECT_EQ(model.highlighted(), 1);
    model.setQuery("nothing");
    EXPECT_EQ(model.highlighted(), std::nullopt);
    // With no choosable row, moving either way must leave the highlight empty.
    model.move(1);
    model.move(-1);
    EXPECT_EQ(model.highlighted(), std::nullopt);
    EXPECT_EQ(model.pickHighlighted(), nullptr);
}

TEST(PopupListModel, ArrowsMoveOverChoosableRowsWithoutWrapping) {
    // The row checked first sets the start: items 0…5 with 2 and 4 disabled, a separator before 3, a header 100.
    struct Case {
        int checked;
        int step;
        int end;
    };
    // The choosable ids are 0, 1, 3 and 5, and a step counts along them: 3 steps from 0 end on 5,
    // and 9 steps up from 5 are cut short at 0. From the disabled 2, down leads to 0 and not to
    // the nearer 3.
    for (const auto& [checked, step, end] : {
             Case{0, 1, 1},
             Case{1, 1, 3},  // over the disabled item and the separator
             Case{3, 1, 5},
             Case{5, 1, 5},   // stays on the last
             Case{0, -1, 0},  // stays on the first
             Case{5, -1, 3},
             Case{0, 3, 5},
             Case{5, -9, 0},
             Case{2, 1, 0},   // a highlight on no choosable row: down starts before the first
             Case{2, -1, 5},  // and up after the last
             Case{100, 1, 0},
             Case{100, -1, 5},
         }) {
        auto entries = list(6, {2, 4});
        for (auto& entry : entries) entry.checked = entry.id == checked;
        PopupListModel model(entries, "");
        // Confirms the start before moving, since a checked row is highlighted even when it cannot
        // be chosen.
        ASSERT_EQ(model.highlighted(), checked);
        model.move(step);
        EXPECT_EQ(model.highlighted(), end) << "from " << checked << " by " << step;
    }
}

TEST(PopupListModel, ReturnPicksTheHighlightedRowOrWithAQueryTheFirstChoosable) {
    auto entries = list(13, {7});
    for (auto& entry : entries) entry.checked = entry.id == 7;  // disabled
    PopupListModel model(entries, "");
    EXPECT_EQ(model.highlighted(), 7);
    EXPECT_EQ(model.pickHighlighted(), nullptr);  // a disabled highlight with no query picks nothing

    model.setQuery("   ");  // blank but not empty: everything shows and the first choosable is picked
    EXPECT_EQ(model.shown().size(), entries.size());
    ASSERT_NE(model.pickHighlighted(), nullptr);
    EXPECT_EQ(model.pickHighlighted()->id, 0);
    // The blank query had put the highlight on 0, so one step down reaches 1, and the pick follows
    // the moved highlight.
    model.move(1);
    EXPECT_EQ(model.pickHighlighted()->id, 1);

    model.setQuery("item 1");
    // The matches are 1, 10, 11 and 12, so one step from 1 leads to 10.
    model.move(1);
    EXPECT_EQ(model.pickHighlighted()->id, 10);
    model.setQuery("nothing like it");
    EXPECT_EQ(model.pickHighlighted(), nullptr);
}

TEST(PopupListModel, HoverHighlightsOnlyEnabledItems) {
    PopupListModel model(list(4, {1}), "");
    model.hover(2);
    EXPECT_EQ(model.highlighted(), 2);
    // A disabled item, the header, the separator and an unknown id leave the highlight where it
    // was.
    for (const int id : {1, 100, 101, 55}) {
        model.hover(id);
        EXPECT_EQ(model.highlighted(), 2) << id;
    }
}

}  // namespace
}  // namespace tolvex
