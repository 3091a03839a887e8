/*
 * Drives the controller through its public calls over a real app state with scripted translations,
 * and checks where the window lands and what is sent, stored and shown. A show fills the
 * controller's model and may start a job in the model's session. The job's end arrives through the
 * fixture's main queue, so the tests pump that queue with runUntil or drain before they read a
 * result. Resizing and activation are window events and need Qt's own loop instead. The size and
 * position rules are static functions, tested without opening a panel.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "Kit/A/AButton.hpp"
#include "Kit/Text/KitText.hpp"
#include "QuickPanelFixture.hpp"
#include "Settings/SettingsStore.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "Tray/QuickPanelResult.hpp"
#include "Tray/QuickPanelView.hpp"
#include "Tray/QuickPanelWindow.hpp"

namespace tolvex::test {
namespace {

using Screen = QuickPanelController::Screen;

// A job that a test leaves running would outlive the scripted client: every test lets its jobs end.
class QuickPanelControllerTest : public QuickPanelFixture {
protected:
    // The controller was built from parts of the base's state, so it goes while the state, the
    // client and the main queue still exist.
    ~QuickPanelControllerTest() override { hud.reset(); }
    std::unique_ptr<QuickPanelController> hud =
        std::make_unique<QuickPanelController>(state->ui(), state->settings(), state->models(), state->records(),
                                               state->workspace(), state->links(), state->account());
};

TEST_F(QuickPanelControllerTest, TheStoredSizeIsKeptWithinItsBounds) {
    struct Row {
        nlohmann::json width, height;
        QSize size;
    };
    // Width and height are judged separately: too small is raised to 380 or 220, too large is cut
    // to 8000, and a value that is no number falls back to 520 or 290 for its own side. A fraction
    // is cut, not rounded: 600.7 becomes 600.
    const std::vector<Row> rows{{100, 50, {380, 220}},
                                {9000, 9000, {8000, 8000}},
                                {"wide", nullptr, {520, 290}},
                                {600.7, 300.2, {600, 300}},
                                {nullptr, 400, {520, 400}}};
    for (const Row& row : rows) {
        ASSERT_TRUE(state->settings().save({{"quickWidth", row.width}, {"quickHeight", row.height}}));
        EXPECT_EQ(QuickPanelController::panelSize(state->settings().store()), row.size)
            << row.width << " " << row.height;
    }
}

// Screens in y-down coordinates: a 1366 × 768 screen with a 32-high panel on top, and a second one to its right.
TEST_F(QuickPanelControllerTest, ThePanelOpensBesideThePointerInsideTheVisibleFrame) {
    const std::vector<Screen> screens{{{0, 0, 1366, 768}, {0, 32, 1366, 736}},
                                      {{1366, 0, 1920, 1080}, {1366, 0, 1920, 1080}}};
    const QSize size(520, 290);
    struct Row {
        const char* what;
        QPoint pointer;
        QSize size;
        std::optional<QPoint> origin;
    };
    // Each axis tries 20 past the pointer, then 20 before it, and stays 10 inside the visible
    // frame. From x 1200 a width of 520 would end at 1740, beyond 1366, so the panel starts at
    // 1200 - 520 - 20 = 660. A panel too large for both bounds keeps one of them: across, 1366 -
    // 1400 - 10 = -44; down, 32 + 10 = 42.
    const std::vector<Row> rows{
        {"right of and below", {100, 100}, size, QPoint(120, 120)},
        {"near the right edge: left of it", {1200, 100}, size, QPoint(1200 - 520 - 20, 120)},
        {"near the bottom: above it", {100, 700}, size, QPoint(120, 700 - 20 - 290)},
        {"in the corner: both", {1300, 740}, size, QPoint(1300 - 540, 740 - 310)},
        {"under the top panel: kept 10 inside", {5, 10}, size, QPoint(25, 42)},
        {"on the second screen", {1500, 500}, size, QPoint(1520, 520)},
        {"wider than the screen: the right bound wins", {100, 100}, QSize(1400, 290), QPoint(1366 - 1400 - 10, 120)},
        {"taller than the screen: the top edge wins", {100, 100}, QSize(520, 800), QPoint(120, 42)},
        {"off every screen: the primary", {-500, -500}, size, QPoint(10, 42)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QuickPanelController::position(row.pointer, row.size, screens, 0), row.origin) << row.what;
    // Without screens or a primary index there is no position at all, and the caller gets nullopt.
    EXPECT_EQ(QuickPanelController::position({1, 1}, size, {}, std::nullopt), std::nullopt);
}

TEST_F(QuickPanelControllerTest, ABurstOfResizesSavesTheLastSizeOnce) {
    hud->showTranslation(" ", std::nullopt);
    QuickPanelWindow* panel = hud->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), QSize(520, 290));
    // Delivers the events left by the first show before the spy below starts to count.
    QApplication::processEvents();
    EXPECT_FALSE(state->settings().store()["quickWidth"]) << "the first show saves nothing";
    QSignalSpy saves(&state->settings().version.changes(), &ObservedSignal::changed);
    for (const int width : {600, 620, 640}) panel->resize(width, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->settings().store()["quickWidth"].has_value(); }, 5000));
    EXPECT_EQ(state->settings().store()["quickWidth"], 640);
    EXPECT_EQ(state->settings().store()["quickHeight"], 300);
    // Waits twice the save delay, so that a save of its own for an earlier resize would have come
    // by now and raised the count.
    QTest::qWait(2 * int(QuickPanelController::sizeSaveDelay.count()));
    EXPECT_EQ(saves.count(), 1);
}

TEST_F(QuickPanelControllerTest, HidingStopsARunningJobAndKeepsAFinishedOne) {
    // The gate holds the client's answer back, so the job is still running when the panel hides.
    // It must close before the show, or the answer could come first.
    client.closeGate();
    hud->showTranslation("Guten Tag", "de");
    // This is the controller's own model, not the fixture's member of the same name, which the
    // local name hides.
    QuickPanelModel* model = hud->model();
    ASSERT_TRUE(model && model->session().isRunning());
    EXPECT_EQ(model->targetLang(), "de");
    hud->hide();
    EXPECT_FALSE(model->session().isRunning());
    EXPECT_FALSE(hud->panel()->isVisible());
    client.openGate();
    // The late answer must get its chance to arrive: first no call is left waiting at the gate,
    // then the queue runs what was posted. Without both steps the empty result would prove
    // nothing.
    ASSERT_TRUE(client.waitForWaiting(0));
    main->drain();
    EXPECT_EQ(model->session().result(), "") << "the stopped job's answer is dropped";

    hud->showGrammar({"Ich gehe gestern.", true});
    ASSERT_TRUE(main->runUntil([&] { return !model->session().isRunning(); }));
    EXPECT_EQ(model->mode(), QuickPanelMode::grammar);
    EXPECT_TRUE(model->shown().wholeField);
    // The target the translation was asked for differed from the stored one: the panel stored it.
    EXPECT_EQ(state->settings().store().string("targetLanguage"), "de");
    EXPECT_EQ(model->targetLang(), "de") << "a correction takes the stored target";
    // Hiding after the job's end leaves the result in the session, unlike the hide above, which
    // stopped a job halfway.
    hud->hide();
    EXPECT_EQ(model->session().result(), "Hello there");
}

TEST_F(QuickPanelControllerTest, AShowReplacesTheTextAndClearsTheOldResult) {
    hud->showTranslation("Erster Text", std::nullopt);
    QuickPanelModel* model = hud->model();
    ASSERT_TRUE(main->runUntil([&] { return !model->session().isRunning(); }));
    ASSERT_EQ(model->session().result(), "Hello there");
    // The model's own run leaves an old result alone when the text is blank, so the clearing
    // checked here belongs to the show.
    hud->showTranslation("   ", std::nullopt);
    EXPECT_EQ(model->session().result(), "") << "cleared, and nothing runs for a blank text";
    EXPECT_FALSE(model->session().isRunning());
    EXPECT_EQ(model->shown().text, "   ");
}

// With nothing selected the panel shows the clipboard's text, with a word of where it came from, and sends it only
// when Translate is pressed; with no text there it says that nothing is selected, and sends nothing.
TEST_F(QuickPanelControllerTest, TheClipboardsTextIsShownAndSentOnlyWhenAsked) {
    const auto shownText = [&](const char* name) {
        auto* text = hud->view()->result().findChild<KitText*>(name);
        return text ? text->document().toPlainText().toStdString() : "<none>";
    };
    hud->showClipboard("Guten Morgen\nzusammen");
    QuickPanelModel* model = hud->model();
    main->drain();
    EXPECT_FALSE(model->session().isRunning()) << "nothing is sent unasked";
    EXPECT_EQ(client.calls().size(), 0u);
    EXPECT_EQ(shownText("hud.hint"), state->ui().t()("hud.fromClipboard"));
    EXPECT_EQ(shownText("hud.clipboard"), "Guten Morgen\nzusammen");
    AButton* run = hud->view()->runButton();
    ASSERT_TRUE(run->isVisibleTo(hud->view()));
    // A real click, so the way from the button to the job is tested too.
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(main->runUntil([&] { return !model->session().isRunning(); }));
    EXPECT_EQ(model->session().result(), "Hello there");
    EXPECT_EQ(client.calls().size(), 1u);

    state->settings().save({{"hotkey", ""}});
    // Whitespace alone counts as no text: the clipboard's text and the button go away, and the
    // call count stays at 1 from the click above.
    hud->showClipboard(" \n");
    main->drain();
    EXPECT_FALSE(model->session().isRunning());
    EXPECT_EQ(shownText("hud.hint"),
              state->ui().t()("hud.nothingSelected", {{"keys", state->ui().t()("settings.hk.translate")}}));
    EXPECT_EQ(shownText("hud.clipboard"), "<none>");
    EXPECT_FALSE(run->isVisibleTo(hud->view()));
    EXPECT_EQ(client.calls().size(), 1u);
}

TEST_F(QuickPanelControllerTest, AHundredShowsKeepOnePanel) {
    for (int i = 0; i < 100; ++i) {
        // The text is 0, 1 or 2 spaces long, so it differs from one show to the next but stays
        // blank and starts no job.
        hud->showTranslation(std::string(std::size_t(i % 3), ' '), std::nullopt);
        hud->hide();
    }
    main->drain();
    QApplication::processEvents();
    int panels = 0;
    // Hidden windows are in this list as well, so a panel left behind by an earlier show would be
    // counted.
    for (QWidget* window : QApplication::topLevelWidgets()) panels += window->objectName() == "QuickPanel";
    EXPECT_EQ(panels, 1);
}

TEST_F(QuickPanelControllerTest, AnotherActiveWindowHidesThePanel) {
    hud->showTranslation("", std::nullopt);
    QuickPanelWindow* panel = hud->panel();
    QApplication::setActiveWindow(panel);
    // The panel must really be active first, since it can lose only an activation it has had.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isActiveWindow(); }, 5000));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 5000));
}

}  // namespace
}  // namespace tolvex::test
