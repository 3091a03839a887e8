/*
 * Pins down how the shell starts: the order in which it makes its state, windows, services and
 * tray icon, what it leaves for later, and when its timed checks are due. The launch record logs
 * its calls together with the objects that exist at that moment, so a step moved ahead of
 * something it needs changes the log. A test calls launch(), then settle() for the work that was
 * put off. No real timer runs: the fixture keeps the two timed actions as tick and later, and the
 * tests call them by hand after moving the clock.
 */
#include <QCoreApplication>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ModelFiles/LocalCapacity.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// A shell whose members of later work, and its pruning, say when they run.
class StepRecordingShell : public AppShell {
public:
    StepRecordingShell(AppLaunch launch, std::vector<std::string>& steps)
        : AppShell(std::move(launch)), steps_(steps) {}

    // This override and the next two log the call and do not go on to the real work, so the list
    // shows when the shell gets to them and nothing they would do disturbs it.
    void resolveDictationLanguages() override { steps_.push_back("resolveDictationLanguages"); }
    void applySettings() override { steps_.push_back("applySettings"); }
    void openLink(const QUrl& link) override { steps_.push_back("openLink " + link.toString().toStdString()); }
    // Only counted, since the test of the due checks needs the number of calls and not their place
    // in the order.
    void startBackgroundUpdate() override { ++updates; }
    // Unlike the overrides above, this one goes on to the real pruning.
    void pruneHistory() override {
        steps_.push_back("pruneHistory");
        ++prunes;
        AppShell::pruneHistory();
    }

    int updates = 0;
    int prunes = 0;

private:
    // A reference to the test's list, which therefore has to outlive the shell.
    std::vector<std::string>& steps_;
};

// A launch record whose every member used at start records its call, with the objects the shell has made by
// then in brackets: Main window, Hud, Settings, Welcome, Dictation, Interpreter, interpreter View, Teleprompter,
// inline Assist, tray icon (B).
class AppShellTest : public test::AppStateFixture {
protected:
    AppShellTest() {
        // Without trust, the launch task gets as far as asking for accessibility.
        TextSystem::system.isTrusted = [] { return false; };
    }
    // The calls are shared by the whole process, so the defaults are put back for the tests that
    // follow.
    ~AppShellTest() override { TextSystem::system = TextSystemCalls{}; }

    std::string made() const {
        // Steps logged while the shell is still being constructed get no brackets.
        if (!shell) return "";
        std::string made;
        const auto mark = [&](const void* object, char letter) {
            if (object) made += letter;
        };
        // The letters come in this fixed order, whatever was made first: the list tells what
        // exists, not when it was made.
        mark(shell->mainWindow(), 'M'), mark(shell->quickPanel(), 'H'), mark(shell->settingsWindow(), 'S');
        mark(shell->welcomeWindow(), 'W'), mark(shell->dictation(), 'D'), mark(shell->interpreter(), 'I');
        mark(shell->interpreterWindow(), 'V');
        // The teleprompter is reached through the state, which does not exist yet at the first
        // steps.
        mark(shell->state() ? shell->state()->links().teleprompter : nullptr, 'T');
        mark(shell->inlineAssist(), 'A'), mark(shell->trayIcon(), 'B');
        return made.empty() ? "" : "[" + made + "]";
    }
    void record(const std::string& step) { steps.push_back(step + made()); }

    AppLaunch recordingLaunch() {
        AppLaunch launch;
        launch.reapServers = [this] { record("reapServers"); };
        launch.makeState = [this]() -> std::unique_ptr<AppState> {
            auto environment = this->environment();
            // Both services are replaced before the state is made, so calls during its
            // construction are logged as well.
            environment.services.applyUILanguage = [this](const auto&) { record("reloadLocale"); };
            environment.services.setAppearance = [this](auto) { record("applyTheme"); };
            record("makeState");
            return make(std::move(environment));
        };
        launch.installMenu = [this](const Localizer&, const AppMenu::Actions&) { record("installMenu"); };
        launch.makeDictation = [this](AppState& state) {
            // Logged before the real factory runs, so the brackets leave out the object about to
            // be made: makeDictation shows [MHSW], and D first appears at makeInterpreter. The
            // other factories follow the same rule.
            record("makeDictation");
            return AppLaunch::liveMakeDictation(state);
        };
        launch.makeInterpreter = [this](AppState& state) {
            record("makeInterpreter");
            return AppLaunch::liveMakeInterpreter(state);
        };
        launch.removeOrphanRecordings = [this](InterpreterSessionStore&) { record("removeOrphanRecordings"); };
        launch.makeTrayIcon = [this](AppState& state) {
            record("makeTrayIcon");
            return AppLaunch::liveMakeTrayIcon(state);
        };
        launch.every = [this](double seconds, AppLaunch::Action action) {
            record("every " + std::to_string(static_cast<int>(seconds)));
            // Kept instead of timed; a test calls it to stand for a tick.
            tick = std::move(action);
        };
        launch.after = [this](double seconds, AppLaunch::Action action) {
            record("after " + std::to_string(static_cast<int>(seconds)));
            later = std::move(action);
        };
        launch.snapshotDir = [this] {
            // Logged without brackets, directly into the list.
            steps.push_back("snapshotDir");
            return snapshot;
        };
        launch.debugMode = [this](AppShell&, const std::string& folder) { record("debugMode " + folder); };
        // No pause, so settle() can run the launch task without waiting.
        launch.launchPause = 0ms;
        launch.warmUpDictation = [this](DictationService&) { record("warmUpDictation"); };
        launch.askForAccessibility = [this](AppState&) { record("askForAccessibility"); };
        launch.activate = [this] { record("activate"); };
        launch.now = [this] { return now; };
        return launch;
    }

    void launch() {
        shell = std::make_unique<StepRecordingShell>(recordingLaunch(), steps);
        // Opened before startUp(), like a link that started the app.
        shell->open({QUrl("tolvex://account?code=1")});
        shell->startUp();
    }
    // Runs the main queue's jobs and the launch task.
    void settle() {
        // The queue's jobs go first. The event loop is then run more than once, because handling
        // one event may post another.
        main->drain();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Declared before the shell and so destroyed after it, as the shell holds a reference to this
    // list.
    std::vector<std::string> steps;
    std::optional<std::string> snapshot;
    std::unique_ptr<StepRecordingShell> shell;
    AppLaunch::Action tick, later;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1'800'000'000);
};

TEST_F(AppShellTest, StartsInItsOrderAndHandlesEarlyLinksAfterIt) {
    writeConfig({{"welcomeDone", true}});
    launch();
    // The link has already left the list of early links, although openLink runs only from the
    // queue.
    EXPECT_EQ(shell->launchLinks().size(), 0u);
    settle();
    // The brackets show what each step can count on: the four windows exist before the theme is
    // applied, dictation before the interpreter, and everything but the tray icon before
    // makeTrayIcon. The last two steps belong to the launch task.
    const std::vector<std::string> expected{
        "reapServers",
        "makeState",
        "reloadLocale",
        "resolveDictationLanguages",
        "installMenu",
        "applyTheme[MHSW]",
        "makeDictation[MHSW]",
        "makeInterpreter[MHSWD]",
        "snapshotDir",
        "removeOrphanRecordings[MHSWDI]",
        "makeTrayIcon[MHSWDIVTA]",
        "every 600[MHSWDIVTAB]",
        "snapshotDir",
        "pruneHistory",
        "after 20[MHSWDIVTAB]",
        "applySettings",
        "snapshotDir",
        "openLink tolvex://account?code=1",
        "warmUpDictation[MHSWDIVTAB]",
        "askForAccessibility[MHSWDIVTAB]",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(LocalCapacity::shared().onStrain());
    EXPECT_EQ(shell->state()->links().interpreter(), shell->interpreter());
    EXPECT_EQ(shell->state()->links().inlineAssist(), shell->inlineAssist());

    // The About panel opens the about section of the main window.
    steps.clear();
    AboutPanel::shared().show();
    EXPECT_EQ(steps, std::vector<std::string>{"activate[MHSWDIVTAB]"});
}

TEST_F(AppShellTest, TheWelcomeWindowDueHoldsTheAccessibilityPromptBack) {
    launch();
    settle();
    // No config is written here, so the welcome is due and the launch task stops after the
    // warm-up.
    EXPECT_EQ(steps.back(), "warmUpDictation[MHSWDIVTAB]");
    steps.clear();
    // Called by hand as if the user had closed the window. The prompt that was held back follows,
    // after another look at the snapshot folder.
    shell->welcomeWindow()->onClosed({});
    EXPECT_EQ(steps, (std::vector<std::string>{"snapshotDir", "askForAccessibility[MHSWDIVTAB]"}));
}

TEST_F(AppShellTest, ASnapshotFolderMeansNoLaunchTaskAndNoDueChecks) {
    snapshot = "/tmp/snapshots";
    launch();
    settle();
    const std::vector<std::string> tail{"makeTrayIcon[MHSWDIVTA]",
                                        "every 600[MHSWDIVTAB]",
                                        "snapshotDir",
                                        "applySettings",
                                        "snapshotDir",
                                        "debugMode /tmp/snapshots[MHSWDIVTAB]",
                                        "openLink tolvex://account?code=1"};
    // Without this check, a shorter list would send the iterator below before its beginning.
    ASSERT_GE(steps.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(steps.end() - tail.size(), steps.end()), tail);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "removeOrphanRecordings[MHSWDI]"), 0)
        << "the user's sessions folder is left as it is";
    EXPECT_FALSE(shell->launchTaskStarted());
    // Empty because the 20-second call was not even scheduled.
    EXPECT_FALSE(later);
    // The repeating action is registered all the same, so it has to do nothing by itself.
    tick();
    EXPECT_EQ(shell->prunes, 0);
    EXPECT_EQ(shell->updates, 0);
}

TEST_F(AppShellTest, TheDueChecksPruneOnEveryTickAndCheckForUpdatesAtTwentySecondsThenEveryFourHours) {
    launch();
    // The start prunes once on its own, before any tick.
    EXPECT_EQ(shell->prunes, 1);
    struct Step {
        const char* what;
        std::chrono::seconds clock;  // from the start
        bool tick;                   // else the 20-second call
        int updates;
    };
    const auto start = now;
    // The check at 20 s sets the mark. At 14'419 s the gap is 14'399 s, one short, and at 14'420 s
    // it is 14'400 s and due. A clock at 14'000 s lies before that mark, which counts as due and
    // sets a new one; 14'600 s is just 600 s after it.
    for (const auto& step : {
             Step{"a tick before the first check checks nothing", 0s, true, 0},
             Step{"the first check at 20 s", 20s, false, 1},
             Step{"600 s later", 620s, true, 1},
             Step{"just before 14,400 s", 14'419s, true, 1},
             Step{"at 14,400 s", 14'420s, true, 2},
             Step{"600 s later", 15'020s, true, 2},
             Step{"the clock went back before the last check", 14'000s, true, 3},
             Step{"and the next one counts from there", 14'600s, true, 3},
         }) {
        SCOPED_TRACE(step.what);
        now = start + step.clock;
        // Updates are compared as a running total, prunes against the count before this step: a
        // tick adds one, the 20-second call none.
        const int prunes = shell->prunes;
        (step.tick ? tick : later)();
        EXPECT_EQ(shell->updates, step.updates);
        EXPECT_EQ(shell->prunes, prunes + (step.tick ? 1 : 0));
    }
}

TEST_F(AppShellTest, TheEndOfTheProcessEndsTheHelpers) {
    AppLaunch launch;
    int ended = 0;
    launch.terminateHelpers = [&] { ++ended; };
    // This shell is never started, so shutDown() has to end the helpers without relying on
    // anything startUp() makes.
    AppShell before(launch);
    before.shutDown();
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace tolvex
