/*
 * Checks the local models panel twice over: built directly by a fixture, and inside the settings
 * window that a controller opens. The direct tests put statuses or draft values into place and
 * then look widgets up by object name. The window tests send real mouse and key events and compare
 * the configuration file on disk before and after the save button. In both, a redraw must follow a
 * change before anything is looked up, so that replaced widgets are gone.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Popups/ComboOpenState.hpp"
#include "SettingsWindow/LocalModelsCard.hpp"
#include "SettingsWindow/LocalModelsPanel.hpp"
#include "SettingsWindow/ModelSpeedLine.hpp"
#include "SettingsWindow/SettingsRoute.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "SettingsWindow/SupertonicCard.hpp"
#include "SettingsWindow/WhisperModelCard.hpp"
#include "Tolvex/SettingsWindow/ModelCardsFixture.hpp"

namespace tolvex {
namespace {

class LocalModelsPanelTest : public test::ModelCardsFixture {
protected:
    LocalModelsPanelTest() : ModelCardsFixture(true) {}

    LocalModelsPanel* panel() {
        // The fixture's `shown` takes ownership and destroys the widget shown before, so a pointer
        // from an earlier call is dead after the next one.
        return show(new LocalModelsPanel(state->ui(), state->models(), state->settings(), state->links(), *draft), 900);
    }

    bool lineShown(const char* engine) const {
        // A line that exists but is hidden counts as not shown, because `visible` skips hidden
        // matches.
        return visible<ModelSpeedLine>(shown.get(), QString("speedLine:") + engine) != nullptr;
    }
    std::string idleShown(const char* key) const {
        // "(none)" keeps a missing field apart from a field whose select shows an empty text,
        // which the rows below expect when no option matches.
        auto* field = shown->findChild<QWidget*>(QString("idle:") + key);
        return field ? field->findChild<DSSelectBase*>()->shownText() : "(none)";
    }
};

TEST_F(LocalModelsPanelTest, TheSpeedLinesShowOnlyWhileTheirModelIsInstalled) {
    panel();
    // Both cards go through the same checks. The name is turned into a std::string before each
    // comparison, since comparing two char pointers would compare addresses.
    for (const char* card : {"recognition:card", "voice:card"}) {
        SCOPED_TRACE(card);
        auto* shownCard = visible<QWidget>(shown.get(), card);
        ASSERT_NE(shownCard, nullptr);
        EXPECT_NE(visible<QWidget>(shownCard, "model:title"), nullptr);
        EXPECT_NE(visible<QWidget>(shownCard, std::string(card) == "voice:card" ? "supertonic:card" : "whisper:card"),
                  nullptr);
        EXPECT_NE(
            shownCard->findChild<QWidget*>(std::string(card) == "voice:card" ? "device.voice" : "device.recognition"),
            nullptr);
    }
    EXPECT_NE(visible<LocalModelsCard>(shown.get(), "local:card"), nullptr);
    EXPECT_NE(visible<QWidget>(shown.get(), "models.credit"), nullptr);
    EXPECT_FALSE(lineShown("recognition"));
    EXPECT_FALSE(lineShown("voice"));

    WhisperModelStatus speech;
    speech.installed = true;
    // The panel is not built again after this, so the line has to appear in the living panel as a
    // reaction to the status.
    state->models().whisperStatus.set(speech);
    redraw();
    EXPECT_TRUE(lineShown("recognition"));
    EXPECT_FALSE(lineShown("voice"));

    // Both statuses flip before a single redraw, which shows that each line follows its own model
    // and not the other's.
    SupertonicStatus voice;
    voice.installed = true;
    state->models().supertonicStatus.set(voice);
    speech.installed = false;
    state->models().whisperStatus.set(speech);
    redraw();
    EXPECT_FALSE(lineShown("recognition"));
    EXPECT_TRUE(lineShown("voice"));
}

TEST_F(LocalModelsPanelTest, EachIdleFieldOffersItsOwnList) {
    // The language model and the voice offer 5, 30 and never; recognition offers now, 15 and never.
    struct Row {
        std::optional<std::int64_t> stored;
        std::string llm, speech, voice;  // what each field shows; empty: no option matches
    };
    // For 15 the recognition list (0, 15, never) has a match, while the language model's list (5,
    // 30, never) has none and its select stays empty. An absent value leaves all three empty too.
    const std::vector<Row> rows{
        {std::nullopt, "", "", ""},
        {-1, "Never", "Never", "Never"},
        {0, "", "Immediately", ""},
        {15, "", "After 15 minutes", ""},
        {30, "After 30 minutes", "", "After 30 minutes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored ? std::to_string(*row.stored) : "absent");
        for (const char* key : {"localLlmIdleMinutes", "whisperIdleMinutes", "supertonicIdleMinutes"})
            draft->set(key, row.stored ? std::optional(nlohmann::json(*row.stored)) : std::nullopt);
        // Built anew for each row, after the draft holds the row's values.
        panel();
        EXPECT_EQ(idleShown("localLlmIdleMinutes"), row.llm);
        EXPECT_EQ(idleShown("whisperIdleMinutes"), row.speech);
        EXPECT_EQ(idleShown("supertonicIdleMinutes"), row.voice);
    }
    // Showing corrects no value that is not offered.
    EXPECT_EQ(draft->value("whisperIdleMinutes"), nlohmann::json(30));
}

// The window opened on the Models tab by its controller; the close question answered "Don't Save".
class ModelsTabWindowTest : public test::ModelCardsFixture {
protected:
    // The replaced question answers at once, so closing with unsaved edits does not wait for a
    // person.
    ModelsTabWindowTest() : ModelCardsFixture(true) {
        controller = std::make_unique<SettingsWindowController>(*state);
        controller->askAboutEdits = [](std::shared_ptr<AAlert>, QWidget*, std::function<void(int)> answer) {
            answer(1001);
        };
    }
    // The controller goes first, while the inherited state it was built over still exists. Sending
    // the deferred deletes then destroys widgets that were only scheduled for deletion.
    ~ModelsTabWindowTest() override {
        ComboOpenState::shared().setOpen(false);
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SettingsView* open(std::optional<std::string> panel) {
        controller->show(SettingsTab::provider, false, panel);
        // Popups and key events need an active window. This is an EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        redraw();
        return controller->window()->findChild<SettingsView*>();
    }

    // Picks the entry `steps` below the current one of the select in the field anchored `field`.
    void pick(const char* field, int steps) {
        auto* select = controller->window()->findChild<QWidget*>(field)->findChild<DSSelectBase*>();
        ASSERT_NE(select, nullptr);
        QTest::mouseClick(select, Qt::LeftButton);
        // The popup may open some events after the click, so the keys wait for it. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(pump([] { return QApplication::activePopupWidget() != nullptr; }));
        for (int i = 0; i < steps; ++i) QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        redraw();
    }

    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(ModelsTabWindowTest, AnyPanelShowsTheOneSegmentChosenOverTheLocalPanel) {
    for (const std::optional<std::string>& panel :
         {std::optional<std::string>(), std::optional<std::string>("local"), std::optional<std::string>("other")}) {
        SCOPED_TRACE(panel.value_or("none"));
        SettingsView* view = open(panel);
        ASSERT_NE(view, nullptr);
        auto* segments = view->findChild<DSSegmentedBase*>("provider:panels");
        ASSERT_NE(segments, nullptr);
        EXPECT_TRUE(segments->isChosen(0));
        EXPECT_NE(view->findChild<LocalModelsPanel*>(), nullptr);
        // Clicking the segment that is already chosen must leave the local panel in place.
        QTest::mouseClick(segments->segment(0), Qt::LeftButton);
        EXPECT_EQ(view->providerPanel(), "local");
        // Leaves the tab, so that the next pass has to come back to it through `show`.
        controller->route().go(SettingsTab::styles, std::nullopt);
        redraw();
    }
}

TEST_F(ModelsTabWindowTest, NoEditReachesTheSettingsFileBeforeSave) {
    // Written before the window opens, so that the bytes read next are the state before any edit.
    writeConfig({{"localLlmModel", modelId}});
    const auto before = test::readFile(support() / "config.json");
    open("local");
    pick("idle:whisperIdleMinutes", 1);
    pick("idle:supertonicIdleMinutes", 1);
    pick("idle:localLlmIdleMinutes", 1);
    // Two steps down from the automatic entry pass the processor and reach the GPU, hence "gpu" in
    // the changes below.
    pick("device.voice", 2);
    EXPECT_EQ(test::readFile(support() / "config.json"), before);
    // A copy, so the expected values remain available after the save. Four picks on four different
    // settings give four entries.
    const auto changes = controller->draft()->changes();
    EXPECT_EQ(changes.size(), 4U);
    EXPECT_EQ(changes.at("voiceDevice"), "gpu");

    controller->window()->findChild<DSButton*>("settings:save")->click();
    const auto saved = config();
    for (const auto& [key, value] : changes) EXPECT_EQ(saved.at(key), value) << key;
}

}  // namespace
}  // namespace tolvex
