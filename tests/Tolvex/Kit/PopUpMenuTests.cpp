/*
 * Checks how menuEntries turns typed options into menu rows. A row's id is its option's position,
 * its check mark comes from comparing the option's value with the selection, and an item's action
 * hands that value to the pick callback. Headers and separators take part in the numbering but
 * carry no action and are not checked.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kit/Popups/PopUpMenu.hpp"

namespace tolvex {
namespace {

using Option = DSOption<std::string>;
using Kind = AMenuEntry::Kind;

struct Expected {
    Kind kind;
    std::string title;
    bool checked;
    bool enabled;
};

TEST(PopUpMenu, OptionsBecomeRowsIdentifiedByPosition) {
    // The header is given fields that belong to items, even the selected value "en": the row must
    // come out enabled, unchecked and without icon or detail.
    auto header = Option::header("Recent");
    header.enabled = false;
    header.icon = "globe";
    header.detail = "ignored";
    header.value = "en";
    auto separator = Option::separator();
    separator.title = "not shown";
    separator.value = "en";
    // Two items share the value "en", so both rows 1 and 4 are checked; the check mark does not
    // stop at the first match.
    std::vector<Option> options{header,
                                Option::item("en", "English", true, "globe", "Detail", "🇬🇧"),
                                separator,
                                Option::item("ru", "Русский", false),
                                Option::item("en", "English again"),
                                Option::item("de", "Deutsch")};
    // The pick callback is empty here, yet items must still get an action; none is called in this
    // test.
    const auto entries = menuEntries<std::string>(options, std::string("en"), {});
    const std::vector<Expected> expected{
        {Kind::header, "Recent", false, true},     {Kind::item, "English", true, true},
        {Kind::separator, "", false, true},        {Kind::item, "Русский", false, false},
        {Kind::item, "English again", true, true}, {Kind::item, "Deutsch", false, true}};
    // Stops the test on a different length, since the loop indexes both lists together.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        EXPECT_EQ(entry.id, int(i));
        EXPECT_EQ(entry.kind, expected[i].kind) << i;
        EXPECT_EQ(entry.title, expected[i].title) << i;
        EXPECT_EQ(entry.checked, expected[i].checked) << i;
        EXPECT_EQ(entry.enabled, expected[i].enabled) << i;
        EXPECT_FALSE(entry.destructive);
        EXPECT_EQ(bool(entry.action), entry.kind == Kind::item) << i;
        if (entry.kind != Kind::item) {
            EXPECT_FALSE(entry.icon || entry.detail || entry.flag) << i;
        }
    }
    EXPECT_EQ(entries[1].icon, "globe");
    EXPECT_EQ(entries[1].detail, "Detail");
    EXPECT_EQ(entries[1].flag, "🇬🇧");
}

TEST(PopUpMenu, OnlyAValueEqualToThePresentSelectionIsChecked) {
    struct Case {
        std::optional<int> selected;
        std::vector<std::optional<int>> values;
        std::vector<bool> checked;
    };
    // With nothing selected, even an option without a value stays unchecked, though two empty
    // optionals would compare equal. A selected 0 is a real value and does not match a missing
    // one.
    for (const auto& [selected, values, checked] : {
             Case{std::nullopt, {1, 2, std::nullopt}, {false, false, false}},
             Case{2, {1, 2, std::nullopt, 2}, {false, true, false, true}},
             Case{0, {std::nullopt, 0}, {false, true}},
         }) {
        std::vector<DSOption<int>> options;
        for (const auto& value : values) options.push_back({DSOptionKind::item, value, "row"});
        const auto entries = menuEntries<int>(options, selected, {});
        for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].checked, checked[i]) << i;
    }
}

TEST(PopUpMenu, PickingAnItemCallsPickWithItsValueOnlyWhenItHasOne) {
    std::vector<int> picked;
    std::vector<DSOption<int>> options{DSOption<int>::item(7, "seven"), {DSOptionKind::item, std::nullopt, "none"}};
    const auto entries = menuEntries<int>(options, std::nullopt, [&](const int& value) { picked.push_back(value); });
    // The action of an item without a value can be called but picks nothing; it runs first, while
    // the list is still empty.
    entries[1].action();
    EXPECT_TRUE(picked.empty());
    entries[0].action();
    EXPECT_EQ(picked, std::vector<int>{7});
    // A selection adds no row of its own when there are no options.
    EXPECT_TRUE(menuEntries<int>({}, 7, {}).empty());
}

}  // namespace
}  // namespace tolvex
