/*
 * Checks what a request to show or close the settings does, in two setups. With a forwarder set,
 * the controller passes the request on and builds no window; without one, it holds a real window
 * and a draft of the edits, over a settings file on disk. There the fixture's recorders take the
 * saves, the closes and the question about unsaved edits, so a test can show the window, edit the
 * draft, ask for a close and compare what was asked, told and written. The window and the draft go
 * together when a close succeeds, so pointers taken from them do not outlast it.
 */
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AAlert.hpp"
#include "PageKit/AppWindow.hpp"
#include "SettingsWindow/SettingsRoute.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "State/SettingsTab.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex {
namespace {

// One request and the panel the forwarder must get. The tab has no expected field, since it must
// arrive as it was given, also when there is none.
struct ShowCase {
    const char* name;
    std::optional<SettingsTab> tab;
    bool localModels;
    std::optional<std::string> panel;
    std::optional<std::string> forwardedPanel;
};

class SettingsWindowShow : public test::AppStateFixture {};

// Every request to show the settings reaches the forwarder once, with its tab and the panel it stands for.
TEST_F(SettingsWindowShow, ARequestGoesToTheForwarderWithItsTabAndPanel) {
    // The local models flag stands for the panel "local", but a given panel wins: true with
    // "cloud" forwards "cloud". The flag does not fill in a missing tab either, so that case
    // forwards no tab.
    const std::vector<ShowCase> cases{
        {"no tab", std::nullopt, false, std::nullopt, std::nullopt},
        {"a tab", SettingsTab::voice, false, std::nullopt, std::nullopt},
        {"local models", SettingsTab::provider, true, std::nullopt, "local"},
        {"local models without a tab", std::nullopt, true, std::nullopt, "local"},
        {"a given panel", SettingsTab::permissions, false, "accessibility", "accessibility"},
        {"a given panel wins over the local models", SettingsTab::provider, true, "cloud", "cloud"},
    };
    auto state = make();
    SettingsWindowController controller(*state);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::optional<SettingsTab>, std::optional<std::string>>> forwarded;
        // Set again in each round, because the lambda holds a reference to this round's
        // `forwarded`, which ends with the loop body.
        controller.openInMain = [&](std::optional<SettingsTab> tab, std::optional<std::string> panel) {
            forwarded.emplace_back(tab, panel);
        };
        controller.show(c.tab, c.localModels, c.panel);
        // Stops the test when nothing came, since the next lines read element 0.
        ASSERT_EQ(forwarded.size(), 1U);
        EXPECT_EQ(forwarded[0].first, c.tab);
        EXPECT_EQ(forwarded[0].second, c.forwardedPanel);
        EXPECT_EQ(controller.window(), nullptr);  // the window is not built while a forwarder is set
    }
}

// A controller without a forwarder over a settings file holding two distinct hotkeys; the unsaved-edits question
// goes to a recorder that answers as the case says.
class SettingsWindowRun : public test::AppStateFixture {
public:
    SettingsWindowRun() { start(); }
    // The controller's callbacks write to `asked`, `saved` and `closed`, which are declared after
    // it and so are destroyed before it. Stopping here drops the controller while they still
    // exist.
    ~SettingsWindowRun() override { stop(); }

    // A fresh settings file, state and controller.
    void start() {
        stop();
        // A case may have left a filled directory under this name, which a plain remove would
        // refuse to delete.
        std::filesystem::remove_all(support() / "config.json");
        writeConfig({{"hotkey", "CommandOrControl+Alt+Y"}, {"grammarHotkey", "CommandOrControl+Alt+G"}});
        // Cleared after stop(), so that nothing the old controller reports on its way out counts
        // for the new run. `reply` is left as it is; a test sets it itself.
        asked.clear();
        saved.clear();
        closed = 0;
        state = make();
        controller = std::make_unique<SettingsWindowController>(*state);
        controller->onSaved = [this](const std::set<std::string>& keys) { saved.push_back(keys); };
        controller->onClosed = [this] { ++closed; };
        // Answers inside the call, so a close that gets its reply here is settled by the time
        // requestClose returns. With no `reply` the question is recorded and stays unanswered.
        controller->askAboutEdits = [this](std::shared_ptr<AAlert> alert, QWidget* window,
                                           std::function<void(int)> answer) {
            asked.push_back(alert);
            EXPECT_EQ(window, controller->window());
            if (reply) answer(*reply);
        };
    }
    void stop() {
        // The controller works on a reference to the state, so it goes first. Widgets handed to
        // deleteLater are then deleted at once, while the state still lives. On the first start
        // both pointers are empty and nothing happens.
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.reset();
    }

    // Needs an open window, as the pointer is used unchecked.
    SettingsView* view() const { return controller->window()->findChild<SettingsView*>(); }

    std::unique_ptr<test::CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
    std::optional<int> reply;
    std::vector<std::shared_ptr<AAlert>> asked;
    std::vector<std::set<std::string>> saved;
    int closed = 0;
};

TEST_F(SettingsWindowRun, ShowOpensAWindowOnTheAskedTabAndPanelAndReusesOnlyAnEditedOne) {
    controller->show(std::nullopt, false, std::nullopt);
    ASSERT_NE(controller->window(), nullptr);
    ASSERT_NE(controller->draft(), nullptr);
    EXPECT_EQ(controller->window()->windowTitle().toStdString(), state->ui().t()("settings.title"));
    EXPECT_EQ(view()->tab(), SettingsTab::provider);
    EXPECT_EQ(view()->providerPanel(), std::nullopt);

    // Open and clean: closed and opened afresh with a new draft, the close told in between.
    SettingsDraft* first = controller->draft();
    // The local models flag without a tab opens the provider tab with the "local" panel, where a
    // forwarder would have been given no tab.
    controller->show(std::nullopt, true, std::nullopt);
    EXPECT_EQ(closed, 1);
    EXPECT_NE(controller->draft(), first);
    EXPECT_EQ(view()->tab(), SettingsTab::provider);
    EXPECT_EQ(view()->providerPanel(), "local");

    // Edited: the same window keeps its edits; without a destination it is only raised.
    controller->draft()->setToggle("dictationEnabled", !controller->draft()->flag(SettingsKeys::dictationEnabled));
    // Taken after the edit, to show that the next request keeps both the window and the draft
    // instead of starting afresh.
    QWidget* window = controller->window();
    SettingsDraft* edited = controller->draft();
    controller->show(std::nullopt, false, std::nullopt);
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(controller->draft(), edited);
    EXPECT_EQ(controller->route().count(), 0);
    // With one it is routed, a panel winning over the local models; the same request twice counts twice.
    controller->show(SettingsTab::voice, true, "cloud");
    controller->show(SettingsTab::voice, true, "cloud");
    // The route counts requests rather than changes, so the second, identical one takes it from 1
    // to 2.
    EXPECT_EQ(controller->route().count(), 2);
    EXPECT_EQ(controller->route().panel(), "cloud");
    EXPECT_EQ(view()->tab(), SettingsTab::voice);
    EXPECT_EQ(view()->providerPanel(), "cloud");
    // Still the one close of the clean window above; the edited one was neither closed nor asked
    // about.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(asked.empty());
}

TEST_F(SettingsWindowRun, TheWindowFitsTheScreenWhenTheScreenIsSmaller) {
    controller->show(std::nullopt, false, std::nullopt);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = controller->window()->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height();
    // The full size is expected where the screen has room for it. The title bar adds to the
    // height: if it takes 30, the screen must offer 710, and on a lower one just the fit above is
    // checked.
    if (area.width() >= 880 && area.height() >= 680 + (frame.height() - controller->window()->height())) {
        EXPECT_EQ(controller->window()->size(), QSize(880, 680));
    }
}

// One way to close: the state of the draft and the file before it, the answer given, and what must
// follow.
struct CloseCase {
    const char* name;
    bool open;
    bool edit;
    bool duplicates;
    bool blocked;  // the settings file cannot be written
    std::optional<int> reply;
    bool expectAsked;
    bool expectClosed;
    bool expectSaved;
};

TEST_F(SettingsWindowRun, ClosingAsksAboutUnsavedEditsAndFollowsTheAnswer) {
    // The replies 1000, 1001 and 1002 mean Save, Don't save and Cancel. Save closes the window
    // only if the save goes through: duplicate hotkeys or a file that cannot be written keep it
    // open with its edits.
    const std::vector<CloseCase> cases{
        {"no window", false, false, false, false, std::nullopt, false, true, false},
        {"a clean draft", true, false, false, false, std::nullopt, false, true, false},
        {"edits, Save", true, true, false, false, 1000, true, true, true},
        {"edits, Don't save", true, true, false, false, 1001, true, true, false},
        {"edits, Cancel", true, true, false, false, 1002, true, false, false},
        {"duplicate hotkeys, Save", true, true, true, false, 1000, true, false, false},
        {"duplicate hotkeys, Don't save", true, true, true, false, 1001, true, true, false},
        {"the file cannot be written, Save", true, true, false, true, 1000, true, false, false},
    };
    const auto file = support() / "config.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (c.open) controller->show(std::nullopt, false, std::nullopt);
        // The fresh file has no such key, so its presence later tells whether the draft was
        // written.
        if (c.edit) controller->draft()->setToggle("dictationEnabled", true);
        if (c.duplicates) controller->draft()->setText("grammarHotkey", "CommandOrControl+Alt+Y");
        if (c.blocked) {
            // A directory with something in it takes the file's place once the window is open, so
            // the save finds nothing it could write or replace.
            std::filesystem::remove(file);
            std::filesystem::create_directories(file / "in-the-way");
        }
        reply = c.reply;
        // Empty until the callback runs, which tells "never answered" apart from the answer false.
        std::optional<bool> told;
        controller->requestClose([&](bool result) { told = result; });

        ASSERT_EQ(told, c.expectClosed);
        ASSERT_EQ(asked.size(), c.expectAsked ? 1U : 0U);
        EXPECT_EQ(controller->window() == nullptr, c.expectClosed);
        EXPECT_EQ(controller->draft() == nullptr, c.expectClosed);
        // With no window the request is granted, but no close is told, as nothing was closed.
        EXPECT_EQ(closed, c.open && c.expectClosed ? 1 : 0);
        EXPECT_EQ(saved.size(), c.expectSaved ? 1U : 0U);
        if (c.expectSaved) {
            EXPECT_EQ(config().value("dictationEnabled", false), true);
        }
        // The blocked case is left out because a directory now stands where the file would be
        // read.
        if (!c.blocked && !c.expectSaved) {
            EXPECT_FALSE(config().contains("dictationEnabled"));
        }
        if (c.blocked) {
            EXPECT_TRUE(state->settings().lastSave().error.has_value());
            EXPECT_EQ(controller->draft()->changes().count("dictationEnabled"), 1U);  // the edits stay
        }
        if (!asked.empty()) {
            const AAlert& alert = *asked[0];
            EXPECT_EQ(alert.messageText, state->ui().t()("settings.unsavedTitle"));
            ASSERT_EQ(alert.buttons.size(), 3U);
            EXPECT_EQ(alert.buttons[0].title, state->ui().t()("common.save"));
            EXPECT_TRUE(alert.buttons[1].hasDestructiveAction);
            EXPECT_EQ(alert.cancelTitle, state->ui().t()("common.cancel"));
            const std::string tail = "\n\n" + state->ui().t()("hk.fixDuplicates");
            const bool endsWithTail = alert.informativeText.ends_with(tail);
            EXPECT_EQ(endsWithTail, c.duplicates);
            // The recorder answers 1000 even when the Save button is disabled, so the duplicates
            // case also shows that the controller itself refuses that save.
            EXPECT_EQ(alert.buttons[0].isEnabled, !c.duplicates);
        }
    }
}

TEST_F(SettingsWindowRun, TheCloseButtonWaitsForTheAnswerAndOneQuestionIsPutAtATime) {
    // Replaces the recorder with the real sheet, which stays up until a button is pressed.
    controller->askAboutEdits = [](std::shared_ptr<AAlert> alert, QWidget* window, std::function<void(int)> answer) {
        alert->beginSheetModal(window, std::move(answer));
    };
    controller->show(SettingsTab::hotkeys, false, std::nullopt);
    controller->draft()->setToggle("dictationEnabled", true);
    // The close is refused for now, because the answer is still to come; the window must survive
    // with the alert on it.
    EXPECT_FALSE(controller->window()->close());
    ASSERT_NE(controller->window(), nullptr);
    ASSERT_TRUE(AAlert::showing(controller->window()));

    std::optional<bool> second;
    controller->requestClose([&](bool result) { second = result; });
    EXPECT_EQ(second, false);  // answered at once, no second alert

    auto* panel = controller->window()->findChild<DialogPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->alert()->press(1);  // Don't save
    // The window goes after the press has been handled, so events are run until it is gone.
    EXPECT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return controller->window() == nullptr;
    }));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace tolvex
