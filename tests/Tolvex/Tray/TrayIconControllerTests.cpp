/*
 * Runs a tray controller against a fixture's app state and checks its menu, its panel, its tray
 * item and the notices it announces. Usage samples come from a script that the sampling queue
 * consumes under a mutex, and the refresh timer is a stored function that a test calls by hand. A
 * sample therefore takes two steps, being taken on the sampling queue and then delivered on the
 * main thread, and most waiting here keeps those steps in order. The script has to be set before
 * the controller is built, because building already uses up its first entry.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "Dictation/DictationService.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Settings/SettingsStore.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "Tray/TrayIconController.hpp"
#include "Tray/UpdateMenuRow.hpp"
#include "Tray/UsageTexts.hpp"
#include "support/ProcessWatch.hpp"
#include "support/SmallDisk.hpp"

namespace tolvex::test {
namespace {

// The status menu over a real app state, with scripted samples and a scheduler whose tick the test runs.
class TrayIconControllerTest : public AppStateFixture {
protected:
    // Leaves out the constructor's last argument, which gives the controller its own tray item.
    // Tests that pass a slot or nullptr construct the controller themselves. An EXPECT is used for
    // the wait because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TrayIconController> build() {
        auto tray = std::make_unique<TrayIconController>(
            state->ui(), state->settings(), state->models(), state->links(), state->workspace(), state->updates(),
            [this]() -> std::optional<UsageSample> {
                // Runs on the sampling queue while the test thread polls the count, so the count
                // and the script change under one lock. Whoever sees the new count also finds the
                // answer already taken.
                std::lock_guard lock(mutex);
                ++sampled;
                // A used-up or unset script reads as a failed sample, so a test that has no
                // interest in the load needs no script.
                if (answers.empty()) return std::nullopt;
                auto next = answers.front();
                answers.erase(answers.begin());
                return next;
            },
            [this](double seconds, std::function<void()> tick) {
                intervals.push_back(seconds);
                // The parameter hides the member of the same name, so this-> is what stores the
                // tick where the test can call it.
                this->tick = std::move(tick);
            });
        // The priming call comes first on the sampling queue; the ticks' samples are counted after it.
        EXPECT_TRUE(waitFor([&] { return sampledNow() >= 1; }));
        return tray;
    }
    // One tick: its sample taken, and, for a sample that changes what the controller holds, `delivered` once the
    // main thread has taken it (a failed sample changes nothing there to wait for).
    void sampleOnce(const std::function<bool()>& delivered = {}) {
        // Read before the tick, since the sampling queue may finish before tick() returns and the
        // wait would then look for one sample too many.
        const int before = sampledNow();
        tick();
        // A failed ASSERT leaves only this helper. The calling test goes on, so its own checks
        // still have to hold up.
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
        std::vector<std::string> found;
        // Hidden actions are skipped, so a position in this list can differ from the position in
        // menu.actions(). The load row is 5 here but 6 there, as one hidden action stands ahead of
        // it.
        for (const QAction* action : menu.actions())
            if (action->isVisible()) found.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return found;
    }
    std::string text(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }
    // A row of the open panel.
    static QAbstractButton* panelRow(TrayIconController& tray, const char* name) {
        // Without an open card the result is null, which lets a test fail on its ASSERT instead of
        // searching a widget that is not there.
        QWidget* card = tray.panel().menuCard();
        return card ? card->findChild<QAbstractButton*>(name) : nullptr;
    }
    static void settle() {
        QCoreApplication::processEvents();
        // processEvents alone can leave objects handed to deleteLater waiting, so their deletion
        // is sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each controller is a local of its test and keeps working on this state, so it is destroyed
    // before the state goes with the fixture.
    std::unique_ptr<CountingState> state = make();
    const QRect icon{600, 0, 24, 24};
    // Guards answers and sampled. Tests fill answers without it only before a controller exists,
    // when nothing samples yet.
    std::mutex mutex;
    // Taken from the front, one per call, with nullopt for a failed sample. In {nullopt, sample,
    // busier} the priming call gets nullopt, the first tick sample and the second busier.
    std::vector<std::optional<UsageSample>> answers;
    int sampled = 0;
    std::vector<double> intervals;
    std::function<void()> tick;
    // The parts add up to the totals: 2.5 + 2 is 4.5 for the processor, and 1,000,000,000 +
    // 260,000,000 is 1,260,000,000 bytes.
    const UsageSample sample{.cpu = 4.5,
                             .gpu = 0,
                             .memoryBytes = 1'260'000'000,
                             .parts = {{UsagePart::app, 2.5, 0, 1'000'000'000}, {UsagePart::llm, 2, 0, 260'000'000}}};
};

TEST_F(TrayIconControllerTest, TheMenuHoldsTheActionsWithTheirHotkeysAndTheLoadOnceMeasured) {
    // An empty hotkey leaves the row's title without a tab and caps, while "Ctrl+Alt+G" is shown
    // as "Ctrl Alt G" after the tab. The other two hotkeys are not set here, so their caps are
    // asked from keyCaps.
    state->settings().save({{"hotkey", ""}, {"grammarHotkey", "Ctrl+Alt+G"}});
    answers = {std::nullopt, sample, std::nullopt};
    auto tray = build();
    EXPECT_EQ(intervals, std::vector<double>{5.0}) << "the scheduler is asked once";
    const std::vector<std::string> start{
        text("ws.menuQuick"),
        text("ws.menuGrammar") + "\tCtrl Alt G",
        text("ws.page.dictation") + "\t" +
            TrayIconController::keyCaps(state->ui(), state->settings(), "dictationHotkey"),
        text("ws.page.interpreter") + "\t" +
            TrayIconController::keyCaps(state->ui(), state->settings(), "interpreterHotkey"),
        "-",
        text("tray.usageMeasuring"),
        "-",
        text("ws.menuOpen"),
        text("ws.menuSettings"),
        text("tray.quit")};
    EXPECT_EQ(titles(tray->menu()), start);

    // The first sample only primes the monitor; the next one shows, and a failed one after it keeps it.
    sampleOnce([&] { return tray->latest().has_value(); });
    EXPECT_EQ(titles(tray->menu())[5], UsageTexts::summary(state->ui(), sample));
    // Counted over all actions, the hidden one included, hence 6 for the row that titles() has at
    // 5.
    const QAction* usage = tray->menu().actions()[6];
    ASSERT_TRUE(usage->menu());
    std::vector<std::string> lines;
    for (const QAction* line : usage->menu()->actions()) {
        lines.push_back(line->text().toStdString());
        EXPECT_FALSE(line->isEnabled());
    }
    EXPECT_EQ(lines, UsageTexts::partLines(state->ui(), sample));
    // This tick gets the scripted nullopt. No condition is passed, because a failed sample leaves
    // nothing new in the controller to wait for.
    sampleOnce();
    EXPECT_EQ(tray->latest()->cpu, 4.5);
    EXPECT_EQ(titles(tray->menu())[5], UsageTexts::summary(state->ui(), sample));
}

TEST_F(TrayIconControllerTest, WhileTheMenuIsOpenSamplesAreKeptButTheMenuStays) {
    UsageSample busier = sample;
    busier.cpu = 8.5;
    answers = {std::nullopt, sample, busier};
    auto tray = build();
    sampleOnce([&] { return tray->latest().has_value(); });
    const std::vector<std::string> shown = titles(tray->menu());
    // Emitting the signals by hand opens and closes the menu for the controller without putting a
    // window on the screen.
    Q_EMIT tray->menu().aboutToShow();
    EXPECT_TRUE(tray->menuOpen());
    // Waits until the controller holds the new sample. Otherwise the titles below could be
    // unchanged merely because nothing had arrived.
    sampleOnce([&] { return tray->latest()->cpu == 8.5; });
    EXPECT_EQ(tray->latest()->cpu, 8.5);
    EXPECT_EQ(titles(tray->menu()), shown);
    Q_EMIT tray->menu().aboutToHide();
    EXPECT_FALSE(tray->menuOpen());
    // Called explicitly, so the check covers what a rebuild shows and not whether hiding the menu
    // causes one.
    tray->rebuild();
    EXPECT_EQ(titles(tray->menu())[5], UsageTexts::summary(state->ui(), busier));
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
    // Set after the controller was built and with no rebuild() call, so the menu has to follow the
    // change by itself. The new row lands at 6, directly after the load row at 5.
    state->updates().update.set(UpdateFeed{.version = "2.4.1"});
    const auto withUpdate = titles(tray->menu());
    ASSERT_EQ(withUpdate.size(), rows.size() + 1);
    EXPECT_EQ(withUpdate[6], text("upd.available", {{"version", "2.4.1"}}) + "…");
    // Rows with a submenu, separators and disabled or hidden rows are passed over. The update row
    // has no callback among the seven, so it adds nothing to the list.
    for (QAction* action : tray->menu().actions())
        if (action->isEnabled() && !action->isSeparator() && !action->menu() && action->isVisible()) action->trigger();
    EXPECT_EQ(ran,
              (std::vector<std::string>{"quick", "grammar", "dictation", "interpreter", "open", "settings", "quit"}));
}

// A holder that notes what the controller shows through it.
class NotedSlot final : public TrayIconSlot {
public:
    void setIcon(const QIcon& icon) override { iconSet = !icon.isNull(); }
    void setToolTip(const QString& text) override { toolTip = text.toStdString(); }
    // The same rectangle as the fixture's icon.
    QRect frame() const override { return {600, 0, 24, 24}; }
    // Keeps only the second argument, in order of arrival, so a test can count the notices as well
    // as read them.
    void announce(const QString&, const QString& text) override { announced.push_back(text.toStdString()); }

    bool iconSet = false;
    std::string toolTip;
    std::vector<std::string> announced;
};

TEST_F(TrayIconControllerTest, WithoutAnItemTheMenuIsBuiltOnceAndNothingIsScheduled) {
    // An explicit nullptr means no tray item at all, unlike leaving the argument out. The sampler
    // could answer at once, yet the load row has to stay at its measuring text because nothing
    // asks it.
    TrayIconController tray(
        state->ui(), state->settings(), state->models(), state->links(), state->workspace(), state->updates(),
        [this] { return std::optional<UsageSample>(sample); },
        [this](double seconds, std::function<void()>) { intervals.push_back(seconds); }, nullptr);
    EXPECT_TRUE(intervals.empty());
    EXPECT_EQ(titles(tray.menu())[5], text("tray.usageMeasuring"));
    EXPECT_FALSE(tray.item());
}

TEST_F(TrayIconControllerTest, AHolderWithoutAClickHandlerShowsTheMenuAndTheMenuSetsAndClearsMenuOpen) {
    auto slot = std::make_unique<NotedSlot>();
    // Taken before the slot is moved into the controller, which owns it from then on. The
    // reference is good only as long as the controller lives.
    NotedSlot& noted = *slot;
    TrayIconController tray(
        state->ui(), state->settings(), state->models(), state->links(), state->workspace(), state->updates(),
        [] { return std::nullopt; }, [this](double seconds, std::function<void()>) { intervals.push_back(seconds); },
        std::move(slot));
    EXPECT_EQ(intervals, std::vector<double>{5.0});
    EXPECT_TRUE(noted.iconSet) << "the tray drawing";
    EXPECT_EQ(noted.toolTip, text("tray.tooltip"));
    EXPECT_FALSE(noted.onClick);
    EXPECT_EQ(noted.menu, &tray.menu());
    // With no onClick set, the click falls back to the menu handed to the slot. Here the menu is
    // really shown, so its own signals set and clear menuOpen().
    noted.clicked();
    EXPECT_TRUE(tray.menu().isVisible());
    EXPECT_TRUE(tray.menuOpen());
    EXPECT_FALSE(tray.panel().isShown());
    tray.menu().hide();
    EXPECT_FALSE(tray.menuOpen());
}

TEST_F(TrayIconControllerTest, TheTraysOwnItemOpensThePanelOnAClick) {
    auto tray = build();
    ASSERT_TRUE(tray->item() && tray->item()->onClick);
    tray->item()->clicked();
    EXPECT_TRUE(tray->panel().isShown());
    EXPECT_FALSE(tray->menu().isVisible());
    // menuOpen() covers the panel too: it is true here although the QMenu itself is not visible.
    EXPECT_TRUE(tray->menuOpen());
    tray->item()->clicked();
    EXPECT_FALSE(tray->panel().isShown()) << "a second click closes it";
}

// Whether the widget paints a pixel of about this colour.
bool paints(QWidget& widget, QColor colour) {
    // grab() renders the widget anew without needing it on the screen, so a second call shows the
    // colours in force by then.
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are summed and must stay below 24. The two greens
            // tested are 44 + 96 + 68 = 208 apart, so no single pixel can pass for both.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                24)
                return true;
        }
    return false;
}

TEST_F(TrayIconControllerTest, TheUpdateRowIsDrawnInTheGreenOfTheAppearance) {
    state->updates().update.set(UpdateFeed{.version = "2.4.1"});
    auto tray = build();
    // One further than its place among the visible titles, again because of the hidden action. The
    // cast gives null if another kind of row stands here.
    auto* row = dynamic_cast<UpdateMenuRow*>(tray->menu().actions()[7]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text().toStdString(), text("upd.available", {{"version", "2.4.1"}}) + "…");
    // A widget obtained through requestWidget has to be given back with releaseWidget, as the end
    // of this test does. It has not been laid out, so it gets its size by hand.
    QWidget* drawn = row->requestWidget(&tray->menu());
    drawn->resize(drawn->sizeHint());
    EXPECT_TRUE(paints(*drawn, QColor(8, 115, 85)));
    EXPECT_FALSE(paints(*drawn, QColor(52, 211, 153)));
    // The same widget is grabbed again afterwards, so the row has to follow the appearance without
    // being created anew.
    ThemeHub::shared().setAppearance(Appearance::dark);
    EXPECT_TRUE(paints(*drawn, QColor(52, 211, 153)));
    // The hub is shared by the whole process, so a dark appearance left here would carry over into
    // later tests.
    ThemeHub::shared().setAppearance(std::nullopt);
    row->releaseWidget(drawn);
}

TEST_F(TrayIconControllerTest, TheRowsNameTheRecordingDictationAndTheListeningInterpreter) {
    DictationService dictation(state->ui(), state->settings(), state->models(), state->records(), state->links(),
                               state->shared(), nullptr);
    // Both hooks do nothing, so a phase change that asks for the Escape key binds none.
    dictation.bindEscape = [](std::function<void()>) {};
    dictation.unbindEscape = [] {};
    ViewService interpreter(state->ui(), state->settings(), state->models(), state->records(), state->shared(),
                            state->links(), std::make_shared<StandInRecorder>());
    state->links().dictation.assign(&dictation);
    state->links().interpreter.assign(&interpreter);
    // Empty hotkeys keep the titles free of a tab and caps, so they can be compared with the bare
    // page names.
    state->settings().save({{"dictationHotkey", ""}, {"interpreterHotkey", ""}});
    auto tray = build();
    struct Row {
        DictationService::Phase phase;
        InterpreterService::Status status;
        std::string dictationRow, interpreterRow;
    };
    const std::string listening = text("ws.page.interpreter") + " \u00B7 " + text("ws.listening");
    // Only recording renames the dictation row and only listening extends the interpreter row.
    // Starting and transcribing keep the plain names, and the last entry also shows the dictation
    // row going back after a recording.
    for (const Row& row : std::vector<Row>{
             {DictationService::Phase::idle, InterpreterService::Status::idle, text("ws.page.dictation"),
              text("ws.page.interpreter")},
             {DictationService::Phase::recording, InterpreterService::Status::starting, text("ws.menuDictating"),
              text("ws.page.interpreter")},
             {DictationService::Phase::transcribing, InterpreterService::Status::listening, text("ws.page.dictation"),
              listening},
         }) {
        dictation.setPhase(row.phase);
        interpreter.setStatus(row.status);
        tray->rebuild();
        const auto rows = titles(tray->menu());
        EXPECT_EQ(rows[2], row.dictationRow) << int(row.phase);
        EXPECT_EQ(rows[3], row.interpreterRow) << int(row.status);
    }
    // The links point at two locals of this test, while the state that holds the links outlives
    // them. The controller goes first, then the links are cleared, before the services are
    // destroyed.
    tray.reset();
    state->links().dictation.assign(nullptr);
    state->links().interpreter.assign(nullptr);
}

TEST_F(TrayIconControllerTest, EachPanelActionClosesThePanelBeforeItsCallbackAndClearsMenuOpen) {
    const std::string download = "https://tolvex.app/download/linux/2.4.1";
    state->updates().update.set(UpdateFeed{.version = "2.4.1", .url = download});
    auto tray = build();
    std::vector<std::string> ran;
    const auto noting = [&](std::string name) {
        // Notes the state at the moment the callback runs, and " closed" needs both the panel
        // hidden and menuOpen() false. The name is copied because the parameter ends when noting
        // returns, while tray and ran stay references to the test's locals.
        return [&, name] { ran.push_back(name + (tray->panel().isShown() || tray->menuOpen() ? " open" : " closed")); };
    };
    tray->onQuickTranslate = noting("quick");
    tray->onGrammar = noting("grammar");
    tray->onDictation = noting("dictation");
    tray->onInterpreter = noting("interpreter");
    tray->onOpenMain = noting("open");
    tray->onSettings = noting("settings");
    tray->onQuit = noting("quit");
    // Eight rows are clicked but seven callbacks note themselves. The update row shows up as the
    // opened link instead.
    const std::vector<std::string> names{"quick",  "grammar", "dictation", "interpreter",
                                         "update", "open",    "settings",  "quit"};
    for (const std::string& name : names) {
        // showPanel toggles, so it opens the panel here only because the previous round's click
        // has closed it.
        tray->showPanel(icon);
        ASSERT_TRUE(tray->panel().isShown());
        EXPECT_TRUE(tray->menuOpen());
        QAbstractButton* row = panelRow(*tray, ("tray." + name).c_str());
        ASSERT_TRUE(row) << name;
        row->click();
        EXPECT_FALSE(tray->panel().isShown()) << name;
        EXPECT_FALSE(tray->menuOpen()) << name;
        // Lets pending deletions finish, so the next round does not look up its row among widgets
        // of the closed panel.
        settle();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"quick closed", "grammar closed", "dictation closed", "interpreter closed",
                                             "open closed", "settings closed", "quit closed"}));
    EXPECT_EQ(calls.opened, std::vector<std::string>{download}) << "the update row opens the update";
}

TEST_F(TrayIconControllerTest, TheLoadRowTogglesTheDetailsAndAPressOutsideClosesBothAndClearsMenuOpen) {
    answers = {std::nullopt, sample};
    auto tray = build();
    sampleOnce([&] { return tray->latest().has_value(); });
    tray->showPanel(icon);
    ASSERT_TRUE(tray->panel().isShown());
    QAbstractButton* load = panelRow(*tray, "tray.load");
    ASSERT_TRUE(load);
    load->click();
    ASSERT_TRUE(tray->panel().details());
    EXPECT_TRUE(tray->panel().isShown());
    load->click();
    EXPECT_FALSE(tray->panel().details()) << "the second click closes the details";
    EXPECT_TRUE(tray->panel().isShown());
    load->click();
    ASSERT_TRUE(tray->panel().details());
    QWidget* window = tray->panel().window();
    // mouseClick takes coordinates local to the window, hence the mapping from the screen point.
    // The icon starts at x 600 and the panel hangs from it, so x 20 is far to the left of the
    // panel.
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(QPoint(20, 700)));
    EXPECT_FALSE(tray->panel().isShown());
    EXPECT_FALSE(tray->menuOpen());
    settle();
    tray->showPanel(icon);
    EXPECT_TRUE(tray->panel().isShown()) << "it opens again";
    tray->showPanel(icon);
    EXPECT_FALSE(tray->panel().isShown()) << "and a second click closes it";
    EXPECT_FALSE(tray->menuOpen());
}

TEST_F(TrayIconControllerTest, WhileThePanelIsOpenSamplesAreKeptButNeitherTheMenuNorThePanelChange) {
    UsageSample busier = sample;
    busier.cpu = 8.5;
    answers = {std::nullopt, sample, busier};
    auto tray = build();
    sampleOnce([&] { return tray->latest().has_value(); });
    const std::vector<std::string> shown = titles(tray->menu());
    tray->showPanel(icon);
    const std::string summary = UsageTexts::summary(state->ui(), sample);
    // The summary is read from the row's accessible name, both before and after the busier sample.
    EXPECT_EQ(panelRow(*tray, "tray.load")->accessibleName().toStdString(), summary);
    sampleOnce([&] { return tray->latest()->cpu == 8.5; });
    EXPECT_EQ(titles(tray->menu()), shown);
    EXPECT_EQ(panelRow(*tray, "tray.load")->accessibleName().toStdString(), summary);
    // Closed directly, without a row or a click outside, and menuOpen() still has to be cleared.
    tray->panel().close();
    EXPECT_FALSE(tray->menuOpen());
}

TEST_F(TrayIconControllerTest, ASampleArrivingAfterTheControllerIsGoneDoesNothing) {
    answers = {std::nullopt, sample};
    auto tray = build();
    const int before = sampledNow();
    // Ticks by hand instead of through sampleOnce, which would also run the main thread's work and
    // deliver the sample while the controller still exists.
    tick();
    ASSERT_TRUE(waitFor([&] { return sampledNow() > before; }));
    tray.reset();
    // Runs the delivery left on the main thread, now that the controller it was meant for has been
    // destroyed.
    main->drain();
    // The job found the controller gone and touched nothing of it.
}

// A spell of failed settings writes is one balloon, however often it is tried and whatever its reason turns into; the
// menu's first item follows the reason. The next spell, after a write that succeeded, is a balloon of its own.
TEST_F(TrayIconControllerTest, ASpellOfFailedSettingsWritesIsAnnouncedOnce) {
    auto slot = std::make_unique<NotedSlot>();
    NotedSlot& noted = *slot;
    TrayIconController tray(
        state->ui(), state->settings(), state->models(), state->links(), state->workspace(), state->updates(),
        [] { return std::nullopt; }, [](double, std::function<void()>) {}, std::move(slot));
    SmallDisk disk(support(), 512 * 1024);
    // Where the small disk cannot be mounted the test is skipped with the reason, not failed.
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    // The reason is itself a text key, so it is translated first and then put into the sentence.
    const auto notSaved = [this](const char* reason) { return text("settings.notSaved", {{"reason", text(reason)}}); };
    ASSERT_TRUE(state->settings().save({{"theme", "light"}}));

    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(state->settings().save({{"theme", "dark"}}));
    EXPECT_FALSE(state->settings().save({{"activeStyle", "casual"}}));
    // Changes the reason in the middle of the spell. The notice keeps the first reason, disk full,
    // while the menu's first row moves on to read-only.
    ASSERT_TRUE(disk.readOnly(true));
    EXPECT_FALSE(state->settings().save({{"activeStyle", "strict"}}));
    EXPECT_EQ(noted.announced, std::vector<std::string>{notSaved("file.reason.diskFull")});
    EXPECT_EQ(titles(tray.menu()).front(), notSaved("file.reason.readOnly"));

    // Made writable first, since nothing can be removed from a read-only disk to free its space.
    ASSERT_TRUE(disk.readOnly(false));
    disk.free();
    // Saving no changes still has to count as a successful write, because this is what ends the
    // first spell. The failure after it then brings the count of notices to 2, one for each spell.
    EXPECT_TRUE(state->settings().save({}));
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(state->settings().save({{"theme", "light"}}));
    EXPECT_EQ(noted.announced.size(), 2U);
}

}  // namespace
}  // namespace tolvex::test
