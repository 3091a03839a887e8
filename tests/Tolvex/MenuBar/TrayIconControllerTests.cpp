/*
 * Drives a TrayIconController with scripted load samples and a tick the test runs by hand, then
 * reads the titles of its QMenu rows. The sampling callback takes its answers in order from a list
 * that a test fills before `build()`, because the priming call already uses up the first one.
 * `sampleOnce()` then plays one tick: it runs the captured callback, waits until the sampler has
 * counted, and lets the main thread take the result. The callbacks capture the fixture, so each
 * test holds the controller in a local, which is destroyed before the fixture's members.
 */
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "MenuBar/TrayIconController.hpp"
#include "MenuBar/UsageTexts.hpp"
#include "Settings/SettingsStore.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

// The status menu over a real app state, with scripted samples and a scheduler whose tick the test runs.
class TrayIconControllerTest : public AppStateFixture {
protected:
    std::unique_ptr<TrayIconController> build() {
        auto tray = std::make_unique<TrayIconController>(
            *state,
            [this]() -> std::optional<UsageSample> {
                // One lock covers the count and the answer, so whoever sees the new count through
                // `sampledNow()` finds the answer already taken from the list.
                std::lock_guard lock(mutex);
                ++sampled;
                // A used-up script reads as a failed sample, which lets a test that sets no
                // answers still get through `build()`.
                if (answers.empty()) return std::nullopt;
                auto next = answers.front();
                answers.erase(answers.begin());
                return next;
            },
            [this](double seconds, std::function<void()> tick) {
                // Every request is recorded, so comparing the whole list checks the interval and
                // the number of requests together.
                intervals.push_back(seconds);
                this->tick = std::move(tick);
            });
        // The priming call comes first on the sampling queue; the ticks' samples are counted after it.
        EXPECT_TRUE(waitFor([&] { return sampledNow() >= 1; }));
        return tray;
    }
    // One tick: its sample taken, and, for a sample that changes what the controller holds, `delivered` once the
    // main thread has taken it (a failed sample changes nothing there to wait for).
    void sampleOnce(const std::function<bool()>& delivered = {}) {
        // Read before the tick, so that a sample taken while `tick()` is still running counts too.
        const int before = sampledNow();
        tick();
        ASSERT_TRUE(waitFor([&] { return sampledNow() > before; }));
        if (delivered) {
            ASSERT_TRUE(main->runUntil(delivered));
        } else {
            main->drain();
        }
    }
    int sampledNow() {
        std::lock_guard lock(mutex);
        return sampled;
    }
    // The menu's visible titles in order, separators as "-".
    static std::vector<std::string> titles(const QMenu& menu) {
        // Hidden rows are left out, so positions here can differ from those in `menu.actions()`:
        // the usage row is 5 in this list and 6 among the actions.
        std::vector<std::string> found;
        for (const QAction* action : menu.actions())
            if (action->isVisible()) found.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return found;
    }
    std::string text(std::string_view key, const TextParams& params = {}) const { return state->t()(key, params); }

    std::unique_ptr<CountingState> state = make();
    std::mutex mutex;
    std::vector<std::optional<UsageSample>> answers;
    int sampled = 0;
    std::vector<double> intervals;
    std::function<void()> tick;
    // The parts add up to the whole: 2.5 + 2 = 4.5 for the processor, and 1,000,000,000 +
    // 260,000,000 = 1,260,000,000 bytes.
    const UsageSample sample{.cpu = 4.5,
                             .gpu = 0,
                             .memoryBytes = 1'260'000'000,
                             .parts = {{UsagePart::app, 2.5, 0, 1'000'000'000}, {UsagePart::llm, 2, 0, 260'000'000}}};
};

TEST_F(TrayIconControllerTest, TheMenuHoldsTheActionsWithTheirHotkeysAndTheLoadOnceMeasured) {
    // An empty hotkey leaves the quick row without a tab and caps, while "Ctrl+Alt+G" shows after
    // the tab as "Ctrl Alt G".
    state->save({{"hotkey", ""}, {"grammarHotkey", "Ctrl+Alt+G"}});
    answers = {std::nullopt, sample, std::nullopt};
    auto tray = build();
    EXPECT_EQ(intervals, std::vector<double>{5.0}) << "the scheduler is asked once";
    const std::vector<std::string> start{
        text("ws.menuQuick"),
        text("ws.menuGrammar") + "\tCtrl Alt G",
        text("ws.page.dictation") + "\t" + TrayIconController::keyCaps(*state, "dictationHotkey"),
        text("ws.page.interpreter") + "\t" + TrayIconController::keyCaps(*state, "interpreterHotkey"),
        "-",
        text("tray.usageMeasuring"),
        "-",
        text("ws.menuOpen"),
        text("ws.menuSettings"),
        text("tray.quit")};
    EXPECT_EQ(titles(tray->menu()), start);

    // The first sample only primes the monitor; the next one shows, and a failed one after it keeps it.
    sampleOnce([&] { return tray->latest().has_value(); });
    EXPECT_EQ(titles(tray->menu())[5], UsageTexts::summary(*state, sample));
    const QAction* usage = tray->menu().actions()[6];
    ASSERT_TRUE(usage->menu());
    std::vector<std::string> lines;
    for (const QAction* line : usage->menu()->actions()) {
        lines.push_back(line->text().toStdString());
        EXPECT_FALSE(line->isEnabled());
    }
    EXPECT_EQ(lines, UsageTexts::partLines(*state, sample));
    // Takes the third answer, a failure, so there is no change to wait for and the earlier load of
    // 4.5 must remain.
    sampleOnce();
    EXPECT_EQ(tray->latest()->cpu, 4.5);
    EXPECT_EQ(titles(tray->menu())[5], UsageTexts::summary(*state, sample));
}

TEST_F(TrayIconControllerTest, WhileTheMenuIsOpenSamplesAreKeptButTheMenuStays) {
    UsageSample busier = sample;
    // A different load lets the wait below tell this sample from the first, which also leaves
    // `latest()` filled.
    busier.cpu = 8.5;
    answers = {std::nullopt, sample, busier};
    auto tray = build();
    sampleOnce([&] { return tray->latest().has_value(); });
    const std::vector<std::string> shown = titles(tray->menu());
    // The signal is emitted by hand, so the controller takes the menu as open without a popup on
    // the screen.
    Q_EMIT tray->menu().aboutToShow();
    EXPECT_TRUE(tray->menuOpen());
    sampleOnce([&] { return tray->latest()->cpu == 8.5; });
    EXPECT_EQ(tray->latest()->cpu, 8.5);
    EXPECT_EQ(titles(tray->menu()), shown);
    Q_EMIT tray->menu().aboutToHide();
    EXPECT_FALSE(tray->menuOpen());
    // The sample kept while the menu was open reaches the usage row by this rebuild at the latest.
    tray->rebuild();
    EXPECT_EQ(titles(tray->menu())[5], UsageTexts::summary(*state, busier));
}

TEST_F(TrayIconControllerTest, TheUpdateRowShowsOnlyWhileAnUpdateIsKnownAndEachRowRunsItsAction) {
    auto tray = build();
    std::vector<std::string> ran;
    tray->onQuickTranslate = [&] { ran.push_back("quick"); };
    tray->onGrammar = [&] { ran.push_back("grammar"); };
    tray->onDictation = [&] { ran.push_back("dictation"); };
    tray->onInterpreter = [&] { ran.push_back("interpreter"); };
    tray->onOpenMain = [&] { ran.push_back("open"); };
    tray->onSettings = [&] { ran.push_back("settings"); };
    tray->onQuit = [&] { ran.push_back("quit"); };
    const auto rows = titles(tray->menu());
    EXPECT_EQ(std::count(rows.begin(), rows.end(), text("upd.available", {{"version", "2.4.1"}}) + "…"), 0);
    state->setUpdate(UpdateFeed{.version = "2.4.1"});
    // Read straight after `setUpdate()`, with no tick or rebuild in between: the row has to appear
    // by itself, directly below the usage row.
    const auto withUpdate = titles(tray->menu());
    ASSERT_EQ(withUpdate.size(), rows.size() + 1);
    EXPECT_EQ(withUpdate[6], text("upd.available", {{"version", "2.4.1"}}) + "…");
    // Skips what a user cannot run: disabled and hidden rows, separators and the usage row with
    // its submenu. The update row shows as well, but none of the callbacks set above may answer
    // for it.
    for (QAction* action : tray->menu().actions())
        if (action->isEnabled() && !action->isSeparator() && !action->menu() && action->isVisible()) action->trigger();
    EXPECT_EQ(ran,
              (std::vector<std::string>{"quick", "grammar", "dictation", "interpreter", "open", "settings", "quit"}));
}

}  // namespace
}  // namespace tolvex::test
