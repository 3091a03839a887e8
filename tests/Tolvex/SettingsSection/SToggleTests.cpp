/*
 * Checks a bare switch: what it shows, what a screen reader is told and what it writes. The toggle
 * keeps its value outside itself, reading it through one function and writing it through another,
 * here on a local variable and a log of writes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/SToggle.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

class SToggleTest : public RowKitFixture {};

TEST_F(SToggleTest, TheSwitchShowsNoTextItsLabelIsOnlyReadOutAndEachFlipIsWritten) {
    bool on = false;
    std::vector<bool> writes;
    auto* toggle = shown(new SToggle("Play a sound", {[&on] { return on; },
                                                      [&](const bool& value) {
                                                          on = value;
                                                          writes.push_back(value);
                                                      }}));
    EXPECT_EQ(toggle->label(), nullptr);
    EXPECT_TRUE(toggle->findChildren<KitLabel*>().isEmpty());
    EXPECT_TRUE(toggle->findChildren<KitText*>().isEmpty());
    // Exactly the size of the switch: the label takes up no room.
    EXPECT_EQ(toggle->size(), QSize(38, 22));

    AToggleSwitch* track = toggle->toggleSwitch();
    EXPECT_EQ(roleOf(track), QAccessible::CheckBox);
    EXPECT_EQ(nameOf(track), "Play a sound");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(track)->state().checked);

    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(track)->state().checked);
    QTest::keyClick(track, Qt::Key_Space);
    // The click turns it on and the space key off again, with one write for each; a doubled write
    // would show up in this list.
    EXPECT_EQ(writes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(on);
}

}  // namespace
}  // namespace tolvex::test
