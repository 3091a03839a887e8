// The hotkeys section in the main window as it opens on the private 1366 × 768 desktop with a window manager
// (openbox), with one hotkey cleared and two that clash; the picture is kept in the build's looks folder for a
// person to look at.
#include <gtest/gtest.h>

#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"

namespace tolvex::test {
namespace {

TEST_F(SettingsDesktop, TheHotkeysSectionWithAClash) {
    ASSERT_TRUE(state->save({{"inlineCompleteHotkey", ""}, {"interpreterMuteHotkey", "CommandOrControl+Alt+I"}}));
    openOn(SettingsSection::hotkeys);
    looksAt(SettingsSection::hotkeys, "settings-hotkeys.png");
}

}  // namespace
}  // namespace tolvex::test
