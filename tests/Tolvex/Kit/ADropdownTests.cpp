/*
 * Checks the dropdown and the chip menu over one shared list of options and one integer selection.
 * The controls hold no selection of their own: they read and write the fixture's value through a
 * binding, so a test changes that value to steer them and reads it to see what was picked. Popup
 * tests put the controls in a real window, show it, then drive it with mouse and keys. The others
 * read titles, size hints, object names and accessibility states directly.
 */
#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/A/ADropdown.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/qt/DrivenWindow.hpp"

namespace tolvex {
namespace {

using Option = DSOption<int>;

class DropdownTest : public test::KitFixture {
protected:
    // Both functions capture the fixture, so a control built from this binding reads the current
    // selection at each call and must not outlive the fixture.
    Binding<int> binding() {
        return {[this] { return selection_; }, [this](const int& value) { selection_ = value; }};
    }

    test::DrivenWindow window_{{360, 240}};
    // The value 2 is shared by the header, the separator and two items, so the default selection
    // already tests that the first real item wins.
    int selection_ = 2;
    // A header and a separator valued like the selection come first: they must never be taken for it.
    std::vector<Option> options_{Option{Option::Kind::header, 2, "Header"},
                                 Option{Option::Kind::separator, 2},
                                 Option::item(1, "English"),
                                 Option::item(2, "Русский"),
                                 Option::item(2, "Второй"),
                                 Option::item(3, "日本語 🎌")};
};

TEST_F(DropdownTest, TitleAndAnchorFollowTheFirstMatchingItemOrTheLabel) {
    struct Case {
        int selection;
        std::optional<std::string> label;
        const char* accessibility;
        const char* text;
        const char* anchor;
        const char* spoken;
    };
    // A given label replaces the option's title in the text, the anchor and the spoken name alike.
    // An empty accessibility text drops the colon as well, and a value such as 9 that no item has
    // leaves an empty title while the prefixes remain.
    const Case cases[] = {
        {2, {}, "Язык", "Русский", "select:Русский", "Язык: Русский"},
        {3, {}, "", "日本語 🎌", "select:日本語 🎌", "日本語 🎌"},
        {9, {}, "Язык", "", "select:", "Язык: "},
        {2, "Выбор", "Язык", "Выбор", "select:Выбор", "Язык: Выбор"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        selection_ = c.selection;
        ADropdown<int> dropdown(binding(), options_, c.label, c.accessibility);
        EXPECT_EQ(dropdown.title(), c.text);
        EXPECT_EQ(dropdown.objectName().toStdString(), c.anchor);
        EXPECT_EQ(dropdown.accessibleName().toStdString(), c.spoken);
    }
}

TEST_F(DropdownTest, NothingMatchingShowsTheTriangleAloneAndALongTitleWidensTheControl) {
    // The title is read from the binding at each call, so each width is taken while its selection holds.
    selection_ = 9;
    ADropdown<int> dropdown(binding(), options_, {}, "");
    const auto empty = dropdown.sizeHint();
    selection_ = 1;
    const auto english = dropdown.sizeHint();
    // The label stands in for the title here, so this width does not depend on the current
    // selection.
    ADropdown<int> longOne(binding(), options_, std::string(60, 'W'), "");
    // The height does not depend on there being a title; only the width shrinks.
    EXPECT_EQ(empty.height(), 28);
    EXPECT_LT(empty.width(), english.width());
    EXPECT_LT(english.width(), longOne.sizeHint().width());
}

TEST_F(DropdownTest, APickWritesTheBindingAndRenamesTheControl) {
    auto* dropdown = new ADropdown<int>(binding(), options_, {}, "");
    // The layout hands the dropdown to the window, which deletes it; the test must not.
    window_.column()->addWidget(dropdown);
    dropdown->click();  // not on screen yet: nothing opens
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    window_.showActive();
    window_.click(dropdown);
    // Without an open popup the keys below would go elsewhere, so the test stops here if none
    // appeared.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    window_.key(Qt::Key_Down);  // from the checked row past the equal one
    window_.key(Qt::Key_Down);
    window_.key(Qt::Key_Return);
    EXPECT_EQ(selection_, 3);
    // The object name is renewed by the pick on the same control: it was select:Русский when
    // built. Anything that finds the control by name has to look it up again after a pick.
    EXPECT_EQ(dropdown->objectName().toStdString(), "select:日本語 🎌");
}

TEST_F(DropdownTest, ADisabledDropdownIgnoresClicksButAChipMenuAlwaysOpens) {
    auto* dropdown = new ADropdown<int>(binding(), options_, {}, "");
    auto* chip = new AChipMenu<int>(binding(), options_, {}, AButtonStyle::Size::m, false, "globe", "");
    window_.column()->addWidget(dropdown);
    window_.column()->addWidget(chip);
    window_.showActive();
    dropdown->setEnabled(false);
    chip->setEnabled(false);
    window_.click(dropdown);
    // Checked before the chip is clicked, because the active popup belongs to the whole
    // application and the chip's menu would hide a wrong result.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    window_.click(chip);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // From the checked row, the first item valued 2, one step up is English, valued 1.
    window_.key(Qt::Key_Up);
    window_.key(Qt::Key_Return);
    EXPECT_EQ(selection_, 1);
    EXPECT_EQ(chip->objectName().toStdString(), "select:English");
}

TEST_F(DropdownTest, AChipMenuNamesItsAnchorFromTheOptionNotTheLabel) {
    AChipMenu<int> derived(binding(), options_, "Выбор", AButtonStyle::Size::s, true, {}, "");
    EXPECT_EQ(derived.title(), "Выбор");
    // In a dropdown the same label would become part of the anchor, as select:Выбор. Here it
    // changes the title only, so the anchor still tells which option is chosen.
    EXPECT_EQ(derived.objectName().toStdString(), "select:Русский");
    AChipMenu<int> named(binding(), options_, {}, AButtonStyle::Size::s, false, {}, "toolbar.style");
    // A name given by the caller is used as it is, without the select: prefix and regardless of
    // the option.
    EXPECT_EQ(named.objectName().toStdString(), "toolbar.style");
    selection_ = 9;
    AChipMenu<int> unmatched(binding(), options_, {}, AButtonStyle::Size::l, false, {}, "");
    EXPECT_EQ(unmatched.objectName().toStdString(), "select:");
    EXPECT_EQ(unmatched.title(), "");
}

// A reader hears a chip menu as a button with a popup named by what it shows, after the caller's text, and a chip
// drawn as the chosen one is no selection unless it is made a choice; a checkable chip is a check box, checked or
// not and never selected.
TEST_F(DropdownTest, AChipMenuReadsAsAButtonWithAPopupAndACheckableChipAsACheckBox) {
    AChipMenu<int> menu(binding(), options_, {}, AButtonStyle::Size::m, true, {}, "");
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&menu);
    EXPECT_EQ(read->role(), QAccessible::ButtonMenu);
    EXPECT_TRUE(read->state().hasPopup);
    EXPECT_FALSE(read->state().selected);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), "Русский");
    // The same interface is read before and after, so the name must be put together at each call:
    // the caller's text, a colon, then the current title.
    menu.setAccessibility("Translate into");
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), "Translate into: Русский");

    for (const bool on : {true, false}) {
        AChip chip({{}, "Voice"}, AButtonStyle::Size::m, on, false);
        // Has to come before setChecked, which Qt ignores on a button that is not checkable.
        chip.setCheckable(true);
        chip.setChecked(on);
        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(&chip);
        EXPECT_EQ(toggle->role(), QAccessible::CheckBox) << on;
        EXPECT_EQ(toggle->state().checked, on);
        // The chip is also drawn as selected when on, yet a check box reports its state through
        // checked alone.
        EXPECT_FALSE(toggle->state().selected) << on;
    }
    // Drawn as chosen but neither checkable nor made a choice, so the look must not leak into what
    // a reader hears.
    AChip drawnChosen({{}, "Remove"}, AButtonStyle::Size::m, true, false);
    QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&drawnChosen);
    EXPECT_EQ(plain->role(), QAccessible::Button);
    EXPECT_FALSE(plain->state().selected);
    EXPECT_FALSE(plain->state().checked);
}

}  // namespace
}  // namespace tolvex
