/*
 * Works the tabs of a settings window opened by its controller. One test follows the missing-model
 * button from a tab to the local models; the other edits controls on three tabs and shows that the
 * changes gather in a single draft while config.json stays as it was until save. Controls are
 * looked up on the page that is visible, so a tab has to be selected, and its events processed,
 * before its controls can be used.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Cloud/CloudAccess.hpp"
#include "Files/FileBytes.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Popups/ComboOpenState.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

// The settings window opened by its controller on one of its tabs.
class TabsInTheWindow : public test::AppStateFixture {
public:
    TabsInTheWindow() {
        // Dictation starts switched on, so that the single flip on the voice tab ends as false in
        // the saved config.
        writeConfig({{"dictationEnabled", true}});
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        state = make();
        controller = std::make_unique<SettingsWindowController>(*state);
    }
    // Cloud access and the open-popup flag are shared beyond this fixture and are put back for the
    // next test. The controller goes while the state it was built over still exists, and the
    // deferred deletions are then run at once instead of during a later test.
    ~TabsInTheWindow() override {
        CloudAccess::set("", std::nullopt);
        ComboOpenState::shared().setOpen(false);
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Keyboard input needs an active window, so this waits for activation before handing back the
    // view.
    SettingsView* open(SettingsTab tab) {
        controller->show(tab, false, std::nullopt);
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        return controller->window()->findChild<SettingsView*>();
    }
    // The page on show: the one before a change of tab goes a turn later.
    QWidget* page(SettingsTab tab) const {
        const auto name = QString::fromStdString("settings:page:" + std::string(settingsTabInfo(tab).id));
        for (auto* each : controller->window()->findChildren<QWidget*>(name))
            if (each->isVisible()) return each;
        return nullptr;
    }
    // Reads the raw bytes, so even a rewrite with the same settings in another layout would count
    // as a change.
    std::string file() const { return readFileBytes(support() / "config.json"); }

    std::unique_ptr<test::CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(TabsInTheWindow, TheMissingModelWarningOpensTheLocalModels) {
    for (const SettingsTab tab : {SettingsTab::voice, SettingsTab::interpreter}) {
        SCOPED_TRACE(std::string(settingsTabInfo(tab).id));
        SettingsView* view = open(tab);
        ASSERT_NE(view, nullptr);
        // For the interpreter tab, recognition is first set to local in the draft, so that the
        // warning about a missing local model applies.
        if (tab == SettingsTab::interpreter) controller->draft()->set("interpreterAsrProvider", "local");
        QApplication::processEvents();
        QWidget* shown = page(tab);
        ASSERT_NE(shown, nullptr);
        // More than one button may carry this name, and only a visible one can take the mouse
        // click.
        QAbstractButton* models = nullptr;
        for (auto* button : shown->findChildren<QAbstractButton*>("models.open"))
            if (button->isVisible()) models = button;
        ASSERT_NE(models, nullptr);
        QTest::mouseClick(models, Qt::LeftButton);
        EXPECT_EQ(view->tab(), SettingsTab::provider);
        EXPECT_EQ(view->providerPanel(), std::optional<std::string>("local"));
        view->select(tab);
    }
}

TEST_F(TabsInTheWindow, EditsOnTheThreeTabsWaitForSave) {
    // The cloud serves the assistant, so its rows can be used.
    CloudAccess::set(AppState::serviceURL(), "pass");
    const std::string before = file();
    SettingsView* view = open(SettingsTab::assistant);
    ASSERT_NE(view, nullptr);
    SettingsDraft& draft = *controller->draft();
    // Toggles that are hidden or disabled are skipped, as a user could not reach them either. The
    // ASSERT leaves only this lambda and not the whole test. Events are processed at the end so
    // that rows that appear or go with a toggle are settled before anything is typed.
    const auto flipAll = [&](SettingsTab tab) {
        QWidget* shown = page(tab);
        ASSERT_NE(shown, nullptr);
        for (auto* toggle : shown->findChildren<DSSwitch*>())
            if (toggle->isVisible() && toggle->isEnabled()) toggle->flip();
        QApplication::processEvents();
    };
    // Each field is given the focus before the keys are sent, and the text goes in as key presses,
    // the way a user would enter it.
    const auto typeIn = [&](SettingsTab tab) {
        for (auto* field : page(tab)->findChildren<QTextEdit*>())
            if (field->isVisible() && field->isEnabled()) {
                field->setFocus();
                QTest::keyClicks(field, "edited");
            }
    };
    flipAll(SettingsTab::assistant);
    typeIn(SettingsTab::assistant);

    view->select(SettingsTab::voice);
    QApplication::processEvents();
    flipAll(SettingsTab::voice);
    typeIn(SettingsTab::voice);
    // Segments count from zero, so this picks the second one in each control, which is what
    // changes "dictationMode".
    for (auto* mode : page(SettingsTab::voice)->findChildren<DSSegmentedBase*>()) mode->segment(1)->click();

    view->select(SettingsTab::interpreter);
    QApplication::processEvents();
    flipAll(SettingsTab::interpreter);
    QApplication::processEvents();
    for (auto* slider : page(SettingsTab::interpreter)->findChildren<DSSlider*>())
        if (slider->isVisible()) {
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Right);
        }
    // The tempo is chosen through its popup by the visible label, so the path from the popup to
    // the draft is covered too.
    auto* tempo = page(SettingsTab::interpreter)->findChild<QWidget*>("interp.rate")->findChild<DSSelectBase*>();
    ASSERT_NE(tempo, nullptr);
    ASSERT_TRUE(test::pickInPopup(*tempo, "1.5\u00D7"));
    typeIn(SettingsTab::interpreter);

    // The keys come from all three tabs, so an edit lost when leaving a tab would be named here.
    for (const char* key : {"enableGrammarFix", "grammarSystemPrompt", "dictationEnabled", "dictationMode",
                            "dictationTerms", "interpreterTtsEnabled", "interpreterTtsRate", "interpreterSystemPrompt"})
        EXPECT_TRUE(draft.changes().contains(key)) << key;
    // This must come before the save: it shows that none of the edits above reached the file on
    // its own.
    EXPECT_EQ(file(), before);
    view->save();
    EXPECT_NE(file(), before);
    EXPECT_EQ(config()["dictationEnabled"], false);
}

}  // namespace
}  // namespace tolvex
