#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Teleprompter/TeleprompterController.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"

namespace tolvex {
namespace {

using test::Steps;

class AppShellInterpreterTest : public test::ShellFixture {};

// The hotkey shows the interpreter in the view the user chose instead of its own window.
TEST_F(AppShellInterpreterTest, TheHotkeyOpensTheMainWindowOnItsInterpreterPageAndBegins) {
    launch();
    ASSERT_TRUE(shell->interpreterWindow()->openInMainWindow);
    hotkeys.actions.at("interpreterHotkey")();
    EXPECT_EQ(steps, (Steps{"settingsVersion", "show main", "begin"}));
    EXPECT_EQ(shell->state()->workspace().page(), WorkspacePage::interpreter);
    EXPECT_FALSE(shell->interpreterWindow()->window()) << "no own window";

    // A pending offer to resume stays for the user to answer.
    steps.clear();
    InterpreterService::ResumeOffer offer;
    offer.id = "s1";
    interpreter->resumeOffer.set(offer);
    hotkeys.actions.at("interpreterHotkey")();
    EXPECT_EQ(steps, (Steps{"settingsVersion", "show main"}));
}

// The hotkey's descriptions, in the main window's and the settings window's hotkey lists, promise what a press does:
// the interpreter shown and started, a second press bringing it forward (above), never a hidden or ended one.
TEST_F(AppShellInterpreterTest, TheHotkeysDescriptionsSayWhatAPressDoes) {
    launch();
    const Localizer& t = shell->state()->ui().t();
    for (const char* key : {"s.hk.interpreterHotkey.desc", "settings.hk.interpreterDesc"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(t(key), "Shows the interpreter in the view you chose and starts it when it is not running.");
    }
}

// With the teleprompter chosen, the hotkey puts its panel up in place of the main window, and the choice stays.
TEST_F(AppShellInterpreterTest, WithTheTeleprompterChosenTheHotkeyShowsThePanel) {
    launch();
    ASSERT_TRUE(shell->state()->settings().save({{"interpreterView", "teleprompter"}}));
    steps.clear();
    hotkeys.actions.at("interpreterHotkey")();
    EXPECT_EQ(steps, (Steps{"settingsVersion", "begin"}));
    const auto* teleprompter = dynamic_cast<const TeleprompterController*>(shell->state()->links().teleprompter);
    ASSERT_TRUE(teleprompter && teleprompter->panel);
    EXPECT_TRUE(teleprompter->panel->isVisible());
    EXPECT_EQ(shell->state()->settings().store().string("interpreterView"), "teleprompter");
}

// The teleprompter's way back to the full view leads to the main window's interpreter page, where the shell sends
// the interpreter's own window.
TEST_F(AppShellInterpreterTest, TheTeleprompterHandsTheFullViewBackToTheMainWindow) {
    launch();
    ASSERT_TRUE(shell->state()->settings().save({{"interpreterView", "teleprompter"}}));
    hotkeys.actions.at("interpreterHotkey")();
    auto* teleprompter = dynamic_cast<TeleprompterController*>(shell->state()->links().teleprompter);
    ASSERT_TRUE(teleprompter && teleprompter->panel);
    shell->state()->workspace().go(WorkspacePage::translate);
    steps.clear();
    teleprompter->showFullWindow();
    EXPECT_EQ(teleprompter->panel, nullptr);
    EXPECT_EQ(shell->state()->settings().store().string("interpreterView"), "window");
    EXPECT_EQ(shell->state()->workspace().page(), WorkspacePage::interpreter);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "show main"), steps.end());
}

}  // namespace
}  // namespace tolvex
