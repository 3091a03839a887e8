/*
 * Runs the settings window as a whole: routes between tabs, the Save button and its shortcut,
 * failed saves, the close question, Escape, repainting after a change of skin, and the dots for
 * missing models. The fixture replaces the close question with a recorder that answers at once and
 * collects the keys of each save. Time comes from a manual clock, so the delayed close happens
 * only when a test advances it and drains the main queue. Edits go straight into the controller's
 * draft, and the window is then checked for following them.
 */
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/Popups/ComboOpenState.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsWindow/SettingsBand.hpp"
#include "SettingsWindow/SettingsRoute.hpp"
#include "SettingsWindow/SettingsSidebarItem.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "SettingsWindow/TabBadges.hpp"
#include "State/PermissionsStatus.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex {
namespace {

// The settings window opened by its controller, with the close question answered "Cancel" by a recorder.
class SettingsViewRun : public test::AppStateFixture {
public:
    SettingsViewRun() {
        // The two hotkeys differ, so a duplicate exists only where a test creates one.
        writeConfig({{"hotkey", "CommandOrControl+Alt+Y"}, {"grammarHotkey", "CommandOrControl+Alt+G"}});
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        // The clock is put in place before the state is made, so that the state runs on it from
        // the start.
        clock = &manual;
        state = make();
        controller = std::make_unique<SettingsWindowController>(*state);
        controller->onSaved = [this](const std::set<std::string>& keys) { saved.push_back(keys); };
        controller->askAboutEdits = [this](std::shared_ptr<AAlert>, QWidget*, std::function<void(int)> answer) {
            ++asked;
            // 1002 stands for Cancel. The answer is given inside the call, so the outcome is
            // settled as soon as the click that led to the question returns.
            answer(1002);
        };
    }
    // The controller is destroyed while the state and the clock are still alive, and the widgets
    // it leaves for later deletion are deleted here and not in the next test.
    ~SettingsViewRun() override {
        Skins::setCurrent(Skin::aurora);
        ComboOpenState::shared().setOpen(false);
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SettingsView* open(std::optional<SettingsTab> tab = std::nullopt, std::optional<std::string> panel = {}) {
        controller->show(tab, false, panel);
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        return controller->window()->findChild<SettingsView*>();
    }
    DSButton* saveButton() const { return controller->window()->findChild<DSButton*>("settings:save"); }
    // What the footer says beside its buttons: the reason a save failed, or "saved" while the saved label shows.
    std::string footerText() const {
        // An error text takes precedence over the saved label, and an empty string means that the
        // footer shows neither.
        auto* error = controller->window()->findChild<KitLabel*>("settings:notSaved");
        if (error && !error->text().empty()) return error->text();
        auto* saved = controller->window()->findChild<DSLabel*>("settings:saved");
        return saved && saved->isVisible() ? "saved" : "";
    }
    // The key goes to the window and not to one control, so this tests the window's own handling
    // of shortcuts.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(controller->window(), static_cast<Qt::Key>(key), modifiers);
    }

    // Members are destroyed in reverse order: the controller before the state it uses, and the
    // state before the clock it runs on. Keep this order when adding members.
    ManualClock manual;
    std::unique_ptr<test::CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
    std::vector<std::set<std::string>> saved;
    int asked = 0;
};

TEST_F(SettingsViewRun, RoutesKeepThePanelWhenTheyGiveNoneAndEachRequestCounts) {
    SettingsView* view = open(SettingsTab::provider, "local");
    EXPECT_EQ(view->tab(), SettingsTab::provider);
    EXPECT_EQ(view->providerPanel(), "local");
    ASSERT_NE(controller->window()->findChild<QWidget*>("settings:page:provider"), nullptr);
    controller->route().go(SettingsTab::styles, std::nullopt);
    EXPECT_EQ(view->tab(), SettingsTab::styles);
    EXPECT_EQ(view->providerPanel(), "local");
    // This leaves styles without going through the route. If the route reacted only to a changed
    // value, the next request would equal its last one and be ignored.
    view->select(SettingsTab::provider);
    controller->route().go(SettingsTab::styles, std::nullopt);
    EXPECT_EQ(view->tab(), SettingsTab::styles);  // the same request again still takes effect
}

TEST_F(SettingsViewRun, SaveFollowsTheEditsAndTheDuplicateHotkeys) {
    SettingsView* view = open();
    (void)view;
    EXPECT_FALSE(saveButton()->isEnabled());
    controller->draft()->setToggle("dictationEnabled", true);
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_TRUE(saveButton()->toolTip().isEmpty());
    // This equals the "hotkey" value from the fixture's config. The edit is still unsaved, yet the
    // clash alone disables the button, and the tooltip gives the reason.
    controller->draft()->setText("grammarHotkey", "CommandOrControl+Alt+Y");
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_EQ(saveButton()->toolTip().toStdString(), state->ui().t()("hk.fixDuplicates"));
}

TEST_F(SettingsViewRun, CtrlSSavesShowsTheSavedLabelAndClosesHalfASecondLater) {
    SettingsView* view = open();
    // With nothing to say, the buttons keep to the trailing edge of the footer.
    const QWidget* save = saveButton();
    // The button's right edge must lie within 24 pixels of the view's right edge.
    EXPECT_GE(save->mapTo(view, QPoint(save->width(), 0)).x(), view->width() - 24);
    controller->draft()->setToggle("dictationEnabled", true);
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saved.size(), 1U);
    EXPECT_TRUE(saved[0].contains("dictationEnabled"));
    EXPECT_TRUE(view->saved());
    EXPECT_EQ(footerText(), "saved");
    EXPECT_EQ(config().value("dictationEnabled", false), true);
    // Advancing the clock before the close has begun to wait would let the step pass unnoticed,
    // and the later steps would then fall short.
    ASSERT_TRUE(test::waitFor([&] { return manual.sleeperCount() == 1; }));  // the close waits on the app's clock
    // 490 ms is just short of the delay; the 10 ms added below reach 500, where the close falls
    // due.
    manual.advance(std::chrono::milliseconds(490));
    main->drain();
    EXPECT_NE(controller->window(), nullptr);  // the saved label is still to be seen
    manual.advance(std::chrono::milliseconds(10));
    // The close may reach the main queue only after the clock has moved, so the queue is drained
    // again on each try.
    EXPECT_TRUE(test::waitFor([&] {
        main->drain();
        return controller->window() == nullptr;
    }));
    EXPECT_EQ(asked, 0);  // clean after the save: no question
    EXPECT_EQ(saved.size(), 1U);
}

TEST_F(SettingsViewRun, AFailedSaveKeepsTheEditsAndSaysWhy) {
    open();
    controller->draft()->setToggle("dictationEnabled", true);
    const auto file = support() / "config.json";
    // A directory now stands where the file should go, so the save cannot write it. The entry
    // inside keeps the directory from being removed as an empty one.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in-the-way");
    saveButton()->click();
    // The saved callback reports successful saves only, so a failed one must leave no record.
    EXPECT_TRUE(saved.empty());
    ASSERT_TRUE(state->settings().lastSave().error.has_value());
    EXPECT_EQ(footerText(), *state->settings().lastSave().error);
    EXPECT_NE(footerText().find("could not be saved"), std::string::npos);
    EXPECT_EQ(controller->draft()->changes().count("dictationEnabled"), 1U);
    manual.advance(std::chrono::seconds(1));  // longer than the close after a successful save
    main->drain();
    EXPECT_NE(controller->window(), nullptr);
}

TEST_F(SettingsViewRun, SaveInTheCloseQuestionThatFailsKeepsTheWindowWithTheReason) {
    // Replaces the fixture's recorder with one that answers 1000, the Save button of the question,
    // so that the save runs from within the close.
    controller->askAboutEdits = [this](std::shared_ptr<AAlert>, QWidget*, std::function<void(int)> answer) {
        ++asked;
        answer(1000);
    };
    open();
    controller->draft()->setToggle("dictationEnabled", true);
    const auto file = support() / "config.json";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in-the-way");
    controller->window()->findChild<DSButton*>("settings:cancel")->click();
    EXPECT_EQ(asked, 1);
    // Reading the footer goes through the window, so the test must stop here if the window has
    // closed.
    ASSERT_NE(controller->window(), nullptr);
    ASSERT_TRUE(state->settings().lastSave().error.has_value());
    EXPECT_EQ(footerText(), *state->settings().lastSave().error);
    EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsViewRun, EscapeClosesAnOpenPopupBeforeTheWindow) {
    open();
    // Only the shared flag is set and no popup is really open, so this covers how the window
    // treats Escape and not how a popup closes itself. With no edits in the draft, the second
    // Escape can close without a question.
    ComboOpenState::shared().setOpen(true);
    key(Qt::Key_Escape);
    ASSERT_NE(controller->window(), nullptr);
    ComboOpenState::shared().setOpen(false);
    key(Qt::Key_Escape);
    EXPECT_EQ(controller->window(), nullptr);
}

TEST_F(SettingsViewRun, TheBandsAreBareInAuroraAndSurfacedWithALineElsewhereAcrossASkinChange) {
    SettingsView* view = open(SettingsTab::styles);
    // The edit is made before the skin changes, so that an enabled Save button at the end shows
    // that the draft survived.
    controller->draft()->setToggle("dictationEnabled", true);
    // The band at y 0 is the upper one, and its line runs along its bottom edge; the other band
    // has its line on top. fromEdge counts inwards from the line: in an upper band 50 high, 0
    // samples y 49 and 3 samples y 46. Each call grabs the view again, so it sees the current
    // skin.
    const auto sample = [&](SettingsBand::Edge edge, int fromEdge) {
        for (auto* band : view->findChildren<SettingsBand*>())
            if (band->isVisible() && (band->y() == 0) == (edge == SettingsBand::Edge::bottom)) {
                const QImage drawn = view->grab().toImage();
                const int y = edge == SettingsBand::Edge::bottom ? band->height() - 1 - fromEdge : band->y() + fromEdge;
                return drawn.pixelColor(view->width() / 2, y).rgb();
            }
        // A lambda that returns a value cannot use ASSERT, so the failure is recorded and a zero
        // colour returned.
        ADD_FAILURE() << "no band";
        return QRgb{};
    };
    const QRgb auroraLine = kit::resolve(SkinColors::aurora.line, view).rgb();
    EXPECT_NE(sample(SettingsBand::Edge::bottom, 0), auroraLine);
    EXPECT_NE(sample(SettingsBand::Edge::top, 0), auroraLine);
    for (const Skin skin : {Skin::indigo, Skin::graphite}) {
        SCOPED_TRACE(std::string(rawValue(skin)));
        // The skin is saved straight to the settings, past the draft, so the draft's own edit
        // stays pending.
        state->settings().save({{"uiSkin", std::string(rawValue(skin))}});
        state->ui().applyTheme();
        // Widgets replaced by the change of skin are only marked for deletion. Running the
        // deletions now keeps old bands from being sampled or counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        const SkinColors& colours = SkinColors::of(skin);
        const QRgb line = kit::resolve(colours.line, view).rgb();
        const QRgb surface = kit::resolve(colours.surface, view).rgb();
        EXPECT_EQ(sample(SettingsBand::Edge::bottom, 0), line);
        EXPECT_EQ(sample(SettingsBand::Edge::bottom, 3), surface);
        EXPECT_EQ(sample(SettingsBand::Edge::top, 0), line);
        EXPECT_EQ(sample(SettingsBand::Edge::top, 3), surface);
    }
    // The view made itself anew and kept its own fields and the draft's edits.
    EXPECT_EQ(view->tab(), SettingsTab::styles);
    EXPECT_NE(controller->window()->findChild<QWidget*>("settings:page:styles"), nullptr);
    EXPECT_TRUE(saveButton()->isEnabled());
    // Exactly two bands may be left; more would mean that parts from before a change of skin are
    // still there.
    EXPECT_EQ(view->findChildren<SettingsBand*>().size(), 2U);
}

TEST_F(SettingsViewRun, CancelWithEditsPutsTheQuestion) {
    open();
    controller->draft()->setToggle("dictationEnabled", true);
    controller->window()->findChild<DSButton*>("settings:cancel")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(controller->window(), nullptr);  // the recorder answered Cancel
}

// One row of the table: the edits to lay over the stored settings, whether the voice-activity
// model is on disk, and whether the voice and interpreter tabs should then report a missing model.
struct BadgeCase {
    const char* name;
    nlohmann::json edits;
    bool vad;  // the voice-activity model is present
    bool voice;
    bool interpreter;
};

TEST_F(SettingsViewRun, TabsNeedingAMissingModelCarryADot) {
    // In the third case, cloud dictation with the voice-activity model present clears the voice
    // tab, while the interpreter still lacks something. The last two cases differ only in voice
    // output, which shows that the missing voice model alone puts the dot on the interpreter tab.
    const std::vector<BadgeCase> cases{
        {"dictation off", {{"dictationEnabled", false}}, false, false, true},
        {"dictation on, recognition here", {{"dictationEnabled", true}}, false, true, true},
        {"dictation on in the cloud, voice-activity model present",
         {{"dictationEnabled", true}, {"dictationAsrProvider", "cloud"}, {"interpreterProvider", "ollama"}},
         true,
         false,
         true},
        {"interpreter in the cloud, voice output on, voice model missing",
         {{"interpreterProvider", "cloud"}, {"interpreterTtsEnabled", true}},
         true,
         false,
         true},
        {"interpreter in the cloud, voice output off",
         {{"interpreterProvider", "cloud"}, {"interpreterTtsEnabled", false}},
         true,
         false,
         false},
    };
    const auto& whisper = state->models().whisperModels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto vad = whisper.dir() / whisper.vad().name;
        // The file would outlast its case, so each pass starts by removing it.
        std::filesystem::remove(vad);
        if (c.vad) {
            std::filesystem::create_directories(whisper.dir());
            // Written at the size listed for the model, and with at least one byte, so that the
            // file is neither empty nor short.
            std::ofstream(vad) << std::string(static_cast<size_t>(std::max<std::int64_t>(whisper.vad().size, 1)), 'v');
        }
        // A new draft for each case keeps the edits of one row from reaching the next.
        SettingsDraft draft(state->settings());
        for (const auto& [key, value] : c.edits.items()) draft.set(key, value);
        EXPECT_EQ(TabBadges::modelMissing(state->models(), draft, SettingsTab::voice), c.voice);
        EXPECT_EQ(TabBadges::modelMissing(state->models(), draft, SettingsTab::interpreter), c.interpreter);
        EXPECT_FALSE(TabBadges::modelMissing(state->models(), draft, SettingsTab::styles));
    }
    SettingsDraft draft(state->settings());
    // Permissions that have not been read yet must not raise a dot, since nothing is known to be
    // missing.
    PermissionsStatus unread;
    EXPECT_FALSE(TabBadges::badge(state->models(), draft, unread, SettingsTab::permissions));  // not loaded yet
}

TEST_F(SettingsViewRun, TheSidebarDotFollowsTheDraft) {
    open();
    // The row is looked up again for each check, so the test does not hold a pointer to a row that
    // an update might replace. Its name contains the translated title, so the same translation is
    // used to find it.
    const auto voiceRow = [this] {
        return controller->window()->findChild<SettingsSidebarItem*>(
            QString::fromStdString("sidebar:" + state->ui().t()("settings.tab.voice")));
    };
    controller->draft()->setToggle("dictationEnabled", false);
    ASSERT_NE(voiceRow(), nullptr);
    EXPECT_FALSE(voiceRow()->look().badge);
    // No model is put in place here, so switching dictation on is enough for the dot, without a
    // save.
    controller->draft()->setToggle("dictationEnabled", true);
    EXPECT_TRUE(voiceRow()->look().badge);
}

}  // namespace
}  // namespace tolvex
