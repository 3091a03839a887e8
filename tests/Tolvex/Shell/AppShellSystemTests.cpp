/*
 * Sends the shell the events a desktop sends to an app, such as opened links, a reopen and
 * requests to quit, and checks the texts of the tray's update item and of two alerts. The shell
 * runs on a launch record of fakes that write to steps, so an expected list shows both what
 * happened and in which order. A quit may first ask about edits in the settings window or about
 * settings the disk refused, and it ends in "quit" or "keep running". The fixture's snapshot and
 * quitByAnotherProgram are set before the shell starts, and the quit tables build a new shell for
 * each case.
 */
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Tolvex/Shell/ShellFixture.hpp"

namespace tolvex {
namespace {

using test::Steps;

class AppShellSystemTest : public test::ShellFixture {};

TEST_F(AppShellSystemTest, ASignInLinkFromAColdStartIsHandledOnceAfterStartUpAndAtOnceWhileRunning) {
    const QUrl signIn("tolvex://account?code=Ключ");
    // Built by hand instead of with launch(), because the links have to arrive before startUp().
    shell = std::make_unique<test::RecordingShell>(fakeLaunch(), steps);
    shell->open({signIn, QUrl("tolvex://elsewhere?x=1")});
    shell->startUp();
    // Whatever startUp() recorded is dropped, so a link handled too early would be missing below.
    steps.clear();
    main->drain();
    // The second drain would show a link that was queued twice or not taken off the list.
    main->drain();
    EXPECT_EQ(steps, Steps{"signIn " + signIn.toString().toStdString()});

    steps.clear();
    // No drain follows: a running shell handles the link inside open(). The address it does not
    // know leaves no step.
    shell->open({QUrl("tolvex://other"), signIn});
    EXPECT_EQ(steps, Steps{"signIn " + signIn.toString().toStdString()});
}

TEST_F(AppShellSystemTest, ReopenBringsBackTheWindowsThatExistElseOpensTheMainWindow) {
    struct Case {
        std::set<std::string> made;
        Steps expected;
    };
    launch();
    // The set iterates by name, as interpreter, main, settings, welcome. The expected welcome,
    // main, interpreter, settings shows that the shell brings windows back in an order of its own.
    for (const auto& c : {
             Case{{}, {"showHiddenApp", "show main"}},
             Case{{"settings", "main"}, {"showHiddenApp", "bringBack main settings"}},
             Case{{"settings", "interpreter", "main", "welcome"},
                  {"showHiddenApp", "bringBack welcome main interpreter settings"}},
         }) {
        steps.clear();
        windows.made = c.made;
        shell->reopen();
        EXPECT_EQ(steps, c.expected);
    }
}

TEST_F(AppShellSystemTest, UnsavedSettingsEditsHoldAQuitUntilTheUserAnswers) {
    struct Case {
        const char* what;
        bool window;
        bool edited;
        std::optional<std::string> snapshot;
        bool byAnotherProgram;
        // Empty where no question is expected, and then nobody answers.
        std::optional<bool> answer;
        Steps expected;
    };
    // The question needs an open settings window, unsaved edits, a quit by the user and no
    // snapshot folder. The four cases that quit at once each take away one of these; the two that
    // ask differ only in the answer.
    for (const auto& c : {
             Case{"no edits", true, false, std::nullopt, false, std::nullopt, {"quit"}},
             Case{"edits without a window", false, true, std::nullopt, false, std::nullopt, {"quit"}},
             Case{"cancel keeps the app",
                  true,
                  true,
                  std::nullopt,
                  false,
                  false,
                  {"activate", "front settings", "askToCloseSettings", "keep running"}},
             Case{"save or discard quits",
                  true,
                  true,
                  std::nullopt,
                  false,
                  true,
                  {"activate", "front settings", "askToCloseSettings", "quit"}},
             Case{"another program's quit", true, true, std::nullopt, true, std::nullopt, {"quit"}},
             Case{"the harness", true, true, "/tmp/shots", false, std::nullopt, {"quit"}},
         }) {
        SCOPED_TRACE(c.what);
        snapshot = c.snapshot;
        quitByAnotherProgram = c.byAnotherProgram;
        launch();
        windows.made = c.window ? std::set<std::string>{"settings"} : std::set<std::string>{};
        if (c.edited) settingsWindow->edits.set("theme", "dark");
        shell->quit();
        if (c.answer) answerSettings(*c.answer);
        EXPECT_EQ(steps, c.expected);
        shell.reset();
        // The answer belongs to the shell just destroyed and must not be called by a later case.
        answerSettings = nullptr;
    }
}

// Settings the store could not write are written once more when the app is asked to quit; when the disk still takes
// nothing, the user chooses between staying and quitting without them, unless nobody may be asked.
TEST_F(AppShellSystemTest, SettingsThatCouldNotBeWrittenAreTriedAgainAtQuitAndAskedAboutWhenThatFails) {
    struct Case {
        const char* what;
        bool mended;  // the disk takes the file again before the quit
        bool byAnotherProgram;
        int answer;
        Steps expected;
    };
    const int stay = Alert::firstButton;
    // Answers are counted from the first button, so the second one, "Quit without saving", is
    // firstButton + 1.
    const int quitAnyway = Alert::firstButton + 1;
    for (const auto& c : {
             Case{"written at the quit", true, false, stay, {"quit"}},
             Case{"still not written, stay", false, false, stay, {"activate", "alert", "keep running"}},
             Case{"still not written, quit", false, false, quitAnyway, {"activate", "alert", "quit"}},
             Case{"another program's quit", false, true, stay, {"quit"}},
         }) {
        SCOPED_TRACE(c.what);
        quitByAnotherProgram = c.byAnotherProgram;
        std::optional<Alert> asked;
        AppLaunch record = fakeLaunch();
        // The function refers to locals of this loop round, which is why the shell is reset before
        // the round ends.
        record.showAlert = [&](const Alert& alert) {
            steps.push_back("alert");
            asked = alert;
            return c.answer;
        };
        shell = std::make_unique<test::RecordingShell>(std::move(record), steps);
        shell->startUp();
        main->drain();
        AppState& state = *shell->state();
        // A save that works comes first, so the failure below is due to the blocked path and not
        // to the store.
        ASSERT_TRUE(state.settings().save({{"theme", "light"}}));
        // A folder with something in it where the file goes: not even root can replace it.
        std::filesystem::remove(support() / "config.json");
        std::filesystem::create_directories(support() / "config.json/keep");
        // The save reports failure, but "dark" stays waiting in memory, and that is what the quit
        // tries to write again.
        EXPECT_FALSE(state.settings().save({{"theme", "dark"}}));
        if (c.mended) std::filesystem::remove_all(support() / "config.json");
        steps.clear();

        shell->quit();
        // Left out of the comparison, so that the lists hold only the question and its outcome.
        std::erase(steps, "settingsVersion");
        EXPECT_EQ(steps, c.expected);
        if (asked) {
            // Whether the alert should have appeared is settled by the steps above; this checks
            // its wording when it did.
            EXPECT_EQ(*asked, AppShell::unsavedSettingsAlert(state.ui().t()));
            EXPECT_EQ(asked->buttons.at(1).title, "Quit without saving");
        }
        if (c.mended) {
            EXPECT_EQ(config().value("theme", ""), "dark") << "the quit wrote what waited";
        }
        // The folder has to go, or the next case could not make its first save.
        std::filesystem::remove_all(support() / "config.json");
        shell.reset();
    }
}

TEST_F(AppShellSystemTest, TheSessionsQuitAsksOnlyWhenItAllowsInteraction) {
    launch();
    windows.made = {"settings"};
    settingsWindow->edits.set("theme", "dark");
    // Without interaction nobody can be asked, so the session may end at once although there are
    // edits.
    EXPECT_TRUE(shell->sessionMayEnd(false));
    EXPECT_EQ(steps, Steps{"quit"});

    const Steps asked{"activate", "front settings", "askToCloseSettings"};
    // The shell and its edits stay the same: neither the quit above nor the cancel clears them, so
    // the question comes again.
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "save or discard" : "cancel");
        steps.clear();
        // The question is answered while the session manager waits.
        QTimer::singleShot(0, [this, quit] { answerSettings(quit); });
        EXPECT_EQ(shell->sessionMayEnd(true), quit);
        Steps expected = asked;
        if (quit) expected.push_back("quit");
        EXPECT_EQ(steps, expected);
    }
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

TEST_F(AppShellSystemTest, TheTraysUpdateItemNamesAKnownUpdateAndRestsWhileACheckRuns) {
    using Check = UpdatesState::Check;
    struct Case {
        std::optional<std::string> version;
        Check check;
        TrayIconController::UpdateItem item;
    };
    launch();
    AppState& state = *shell->state();
    // The version decides the title and the running check decides whether the item can be used,
    // independently of each other. A known update keeps its title even when the check says
    // upToDate.
    for (const auto& c : {
             Case{std::nullopt, Check::idle, {"Check for Updates…", true}},
             Case{std::nullopt, Check::checking, {"Check for Updates…", false}},
             Case{"2.4.1", Check::upToDate, {"Update 2.4.1 Available…", true}},
             Case{"2.4.1", Check::checking, {"Update 2.4.1 Available…", false}},
         }) {
        // Setting an empty value matters too: the state is shared by the cases, and an update from
        // an earlier one would otherwise stay.
        std::optional<UpdateFeed> feed;
        if (c.version) feed = UpdateFeed{.version = *c.version};
        state.updates().update.set(feed);
        state.updates().updateCheck.set(c.check);
        EXPECT_EQ(TrayIconController::updateItem(state.ui(), state.updates()), c.item) << c.version.value_or("none");
    }
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

TEST_F(AppShellSystemTest, TheAccessibilityAlertSaysWhatIsMissingWithTwoPlainButtons) {
    launch();
    const Alert expected{
        .message = "Tolvex needs accessibility access",
        .informative =
            "To read and replace the text you select in other apps, Tolvex uses the desktop's accessibility "
            "interface.\n\nThis session runs no accessibility service (AT-SPI). Install the package "
            "at-spi2-core, then log out and back in. Until then, dictated text is left on the clipboard.",
        .buttons = {{"OK", false, true}, {"Ask Again", false, true}},
        .warning = true,
    };
    // The alert is built from the localizer and the gap alone, so its text can be compared without
    // showing anything.
    EXPECT_EQ(AppShell::accessibilityAlert(shell->state()->ui().t(), AppShell::AccessGap::noAccessibilityBus),
              expected);
}

}  // namespace
}  // namespace tolvex
