#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tolvex/Shell/DelegateFixture.hpp"

namespace tolvex {
namespace {

using test::Steps;

class AppDelegateInterpreterTest : public test::DelegateFixture {};

// The hotkey shows the interpreter in the view the user chose instead of its own window.
TEST_F(AppDelegateInterpreterTest, TheHotkeyOpensTheMainWindowOnItsInterpreterPageAndBegins) {
    launch();
    ASSERT_TRUE(delegate->interpreterWindow()->openInMainWindow);
    hotkeys.actions.at("interpreterHotkey")();
    EXPECT_EQ(steps, (Steps{"settingsVersion", "show main", "begin"}));
    EXPECT_EQ(delegate->state()->workspace().page(), WorkspacePage::interpreter);
    EXPECT_FALSE(delegate->interpreterWindow()->window()) << "no own window";

    // A pending offer to resume stays for the user to answer.
    steps.clear();
    InterpreterService::ResumeOffer offer;
    offer.id = "s1";
    interpreter->setResumeOffer(offer);
    hotkeys.actions.at("interpreterHotkey")();
    EXPECT_EQ(steps, (Steps{"settingsVersion", "show main"}));
}

// The app's teleprompter puts no panel up: with it chosen, the hotkey still shows the interpreter page, and the
// choice stays.
TEST_F(AppDelegateInterpreterTest, WithTheTeleprompterChosenTheHotkeyStillOpensTheInterpreterPage) {
    launch();
    ASSERT_TRUE(delegate->state()->save({{"interpreterView", "teleprompter"}}));
    steps.clear();
    hotkeys.actions.at("interpreterHotkey")();
    EXPECT_EQ(steps, (Steps{"settingsVersion", "show main", "begin"}));
    EXPECT_EQ(delegate->state()->workspace().page(), WorkspacePage::interpreter);
    EXPECT_EQ(delegate->state()->settings().string("interpreterView"), "teleprompter");
}

}  // namespace
}  // namespace tolvex
