/*
 * Checks the hotkeys tab in two settings: alone in a test window over its own draft, and inside
 * the settings window opened by its controller. The first fixture covers dimming and its reasons,
 * recording, the flow into columns and the labels; there the model files are laid on disk, the tab
 * is opened and the draft is edited, so the tab has to follow changes while it is open. The second
 * fixture goes as far as the Save button and the config file, to show that a clash of hotkeys
 * blocks saving. Both find a field by its hotkey's settings key, which is the object name of its
 * cell.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotkeys/HotkeyCenter.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsSection/HotkeyRecorder.hpp"
#include "SettingsWindow/AdaptiveGrid.hpp"
#include "SettingsWindow/HotkeysTab.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/CaseMapping.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"
#include "support/FakeRegistrar.hpp"

namespace tolvex::test {
namespace {

// Shows the tab without the settings window around it. The helpers read what the tab displays, so
// the tests can compare it with the rule in HotkeysTab::offReason.
class HotkeysTabTest : public RowKitFixture {
protected:
    // The recogniser's files on disk and the status the state tells of them.
    void speechModels(bool model, bool vad) {
        // The directory is emptied first, so a false flag really means a missing file, whatever an
        // earlier call left there.
        const auto& models = state->models().whisperModels();
        std::filesystem::remove_all(models.dir());
        std::filesystem::create_directories(models.dir());
        if (model) std::ofstream(models.modelPath()) << "model";
        // The file gets the size the manager declares for it, and at least one byte, so a declared
        // size of 0 still leaves a file that is not empty.
        if (vad)
            std::ofstream(models.vadPath())
                << std::string(std::size_t(std::max<std::int64_t>(models.vad().size, 1)), 'v');
        // Publishes the status worked out from the new files. A tab that is already open learns of
        // the change through this, as when a download ends.
        state->models().whisperStatus.set(models.status());
    }
    // Each call starts a new draft from the stored settings, so edits meant for the tab have to be
    // made after it.
    HotkeysTab* open(int width = 680) {
        draft = std::make_unique<SettingsDraft>(state->settings());
        return shown(new HotkeysTab(state->ui(), state->models(), state->settings(), state->shared(), *draft, center),
                     width);
    }
    // Gives null when no widget bears the key. The two helpers below use the result directly, so
    // they need a key that the tab shows.
    QWidget* cell(const std::string& key) const { return window->findChild<QWidget*>(QString::fromStdString(key)); }
    bool dimmed(const std::string& key) const {
        const auto* effect = cell(key)->findChild<QGraphicsOpacityEffect*>();
        // An effect may be present but switched off, so its presence alone does not count as
        // dimmed. The opacity must equal the tab's own constant.
        return effect && effect->isEnabled() && effect->opacity() == HotkeysTab::dimmedOpacity;
    }
    // The reason shown under a field; none when it is hidden.
    std::optional<std::string> shownReason(const std::string& key) const {
        const auto* label = cell(key)->findChild<KitLabel*>("hotkeys:reason");
        // isHidden tells whether the label itself was hidden, and does not depend on its window
        // being on screen.
        if (!label || label->isHidden()) return std::nullopt;
        return label->text();
    }

    // Declared before the center, which is built from it, so it is made first and destroyed last.
    FakeRegistrar registrar;
    HotkeyCenter center{registrar.make()};
    std::unique_ptr<SettingsDraft> draft;
};

// One combination of stored settings and model files. The edits go into the draft after the tab is
// open; model and vad say which of the two files exist.
struct OffCase {
    const char* name;
    const char* language;
    nlohmann::json edits;
    bool model, vad;
    const char* reason;  // the text key, or none
};

TEST_F(HotkeysTabTest, OnlyTheDictationHotkeyIsDimmedWithTheReasonItCannotAct) {
    // The cloud needs the voice-activity file but not the speech model: model false with vad true
    // gives no reason, while model true with vad false gives one. Without a provider, or with one
    // that is not text, the speech model is required as for "local". A number in dictationEnabled
    // does not count as switched on.
    const std::vector<OffCase> cases{
        {"dictation never switched on", "en", nlohmann::json::object(), true, true, "hk.featureOff"},
        {"dictation on as a number", "en", {{"dictationEnabled", 0}}, true, true, "hk.featureOff"},
        {"cloud with the voice-activity model only",
         "en",
         {{"dictationEnabled", true}, {"dictationAsrProvider", "cloud"}},
         false,
         true,
         nullptr},
        {"cloud without the voice-activity model",
         "en",
         {{"dictationEnabled", true}, {"dictationAsrProvider", "cloud"}},
         true,
         false,
         "hk.whisperMissing"},
        {"here with the speech model",
         "en",
         {{"dictationEnabled", true}, {"dictationAsrProvider", "local"}},
         true,
         true,
         nullptr},
        {"no provider and no speech model", "en", {{"dictationEnabled", true}}, false, true, "hk.whisperMissing"},
        {"a provider that is not text reads as here",
         "en",
         {{"dictationEnabled", true}, {"dictationAsrProvider", 7}},
         false,
         false,
         "hk.whisperMissing"},
        {"the model missing in Russian", "ru", {{"dictationEnabled", true}}, false, false, "hk.whisperMissing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tab goes before the draft it was built on, and both go before the state beneath them
        // is replaced.
        window.reset();
        draft.reset();
        switches({{"TOLVEX_UI_LANGUAGE", c.language}});
        state = make();
        speechModels(c.model, c.vad);
        open();
        // Every other feature off: their hotkeys still show no reason.
        draft->setToggle("inlineAssistEnabled", false);
        draft->setToggle("interpreterEnabled", false);
        // Edited after the opening, so the checks below also prove that the open tab redraws its
        // reason.
        for (const auto& [key, value] : c.edits.items()) draft->set(key, value);
        const auto& t = state->ui().t();
        // Stays empty when the hotkey can act. Otherwise it is built from the same translated
        // texts the tab uses, with the section where the user can change things: the voice tab for
        // a switched-off feature, the provider tab for a missing model.
        std::optional<std::string> want;
        if (c.reason && std::string_view(c.reason) == "hk.featureOff")
            want = t("hk.featureOff", {{"section", t("settings.tab.voice")}});
        else if (c.reason)
            want = t("hk.whisperMissing", {{"section", t("settings.tab.provider") + " \u2192 Tolvex Offline"}});
        // The rule, the text on show and the dimming are checked against one expectation, so none
        // of them can drift from the others.
        EXPECT_EQ(HotkeysTab::offReason(state->ui(), state->models(), *draft, "dictationHotkey"), want);
        EXPECT_EQ(shownReason("dictationHotkey"), want);
        EXPECT_EQ(dimmed("dictationHotkey"), want.has_value());
        for (const auto& hotkey : hotkeyLabels) {
            if (hotkey.key == "dictationHotkey") continue;
            const std::string key(hotkey.key);
            EXPECT_EQ(HotkeysTab::offReason(state->ui(), state->models(), *draft, key), std::nullopt) << key;
            EXPECT_FALSE(dimmed(key)) << key;
            EXPECT_EQ(shownReason(key), std::nullopt) << key;
        }
    }
}

// One open tab passes through three states without being reopened: dictation off, dictation on
// without its models, and dictation on with them.
TEST_F(HotkeysTabTest, TheReasonFollowsTheDraftAndTheModelsAtOnce) {
    speechModels(false, false);
    open();
    EXPECT_TRUE(dimmed("dictationHotkey"));
    draft->setToggle("dictationEnabled", true);
    EXPECT_EQ(shownReason("dictationHotkey"),
              state->ui().t()("hk.whisperMissing",
                              {{"section", state->ui().t()("settings.tab.provider") + " \u2192 Tolvex Offline"}}));
    speechModels(true, true);  // a download ends
    EXPECT_EQ(shownReason("dictationHotkey"), std::nullopt);
    EXPECT_FALSE(dimmed("dictationHotkey"));
}

// Dimming is a matter of looks here: the field stays enabled, so a hotkey can be changed before
// its feature works.
TEST_F(HotkeysTabTest, ADimmedFieldStillRecordsAndClears) {
    writeConfig({{"dictationHotkey", "CommandOrControl+Alt+D"}});
    state = make();
    open();
    ASSERT_TRUE(dimmed("dictationHotkey"));
    auto* field = cell("dictationHotkey")->findChild<HotkeyRecorder*>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isEnabled());
    QTest::mouseClick(field->keyButton(), Qt::LeftButton);
    EXPECT_TRUE(field->isRecording());
    // Ends the recording without a new combination. The stored hotkey remains, which is why the
    // clear button is still there to click.
    field->stop();
    ASSERT_TRUE(field->clearButton()->isVisible());
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    // Clearing stores an empty text. The "?" stands for a missing value, so the check fails if the
    // key is merely removed.
    EXPECT_EQ(draft->value("dictationHotkey").value_or(nlohmann::json("?")), "");
}

TEST_F(HotkeysTabTest, TheFieldsFlowIntoAsManyColumnsAsFitInTheirOrder) {
    // The card pads the grid by 16 on each side.
    const std::vector<std::pair<int, int>> widths{{300, 1}, {495, 1}, {496, 2}, {751, 2}, {752, 3}, {1100, 4}};
    // A column takes at least 240 with a gap of 16 between columns. Two need 240 + 16 + 240 = 496,
    // so 495 still gives one; three need 752, and four need 1008, which fits in 1100 while five
    // (1264) do not.
    for (const auto& [grid, columns] : widths) {
        SCOPED_TRACE(grid);
        open(grid + 32);
        std::vector<QRect> places;
        for (const auto& hotkey : hotkeyLabels) {
            // Mapped to the window, so positions can be compared whatever widgets lie between a
            // cell and the window.
            QWidget* shown = cell(std::string(hotkey.key));
            places.push_back(QRect(shown->mapTo(window.get(), QPoint(0, 0)), shown->size()));
        }
        for (std::size_t i = 0; i < places.size(); ++i) {
            // Fields fill a row from left to right before the next one starts. With three columns,
            // i = 4 is row 1, column 1: its top must match that of field 3 and its left that of
            // field 1.
            const std::size_t row = i / std::size_t(columns), column = i % std::size_t(columns);
            EXPECT_EQ(places[i].top(), places[row * std::size_t(columns)].top()) << i;
            EXPECT_EQ(places[i].left(), places[column].left()) << i;
            if (row > 0) {
                EXPECT_GE(places[i].top(), places[i - std::size_t(columns)].bottom() + 16) << i;
            }
            if (column > 0) {
                // QRect::right() is the last pixel inside, left + width - 1, hence the extra 1
                // before the gap. A cell at 16 with width 240 ends at 255, and the next starts at
                // 272.
                EXPECT_EQ(places[i].left(), places[i - 1].right() + 1 + 16) << i;
            }
            EXPECT_GE(places[i].width(), 240) << i;
        }
    }
}

TEST_F(HotkeysTabTest, ALabelStartsWithACapitalThoughItsTextAlsoStandsInSentences) {
    open();
    std::vector<std::string> texts;
    for (auto* label : cell("hotkey")->findChildren<KitLabel*>()) texts.push_back(label->text());
    const std::string inSentences = state->ui().t()("settings.hk.translate");
    ASSERT_FALSE(inSentences.empty());
    // The capitalised text must be there and the original must not. This works as long as the
    // translation itself starts with a small letter; otherwise the two checks would contradict
    // each other.
    EXPECT_NE(std::find(texts.begin(), texts.end(), text::withFirstUppercased(inSentences)), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), inSentences), texts.end());
}

// The tab in the settings window opened by its controller.
class HotkeysTabInWindow : public AppStateFixture {
public:
    HotkeysTabInWindow() {
        // The hotkeys and the language are written before the state is made, so that it starts
        // with them.
        writeConfig({{"hotkey", "CommandOrControl+Alt+Y"}, {"grammarHotkey", "CommandOrControl+Alt+J"}});
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        state = make();
        controller = std::make_unique<SettingsWindowController>(*state);
        // Answers at once in place of the alert, so a question about unsaved edits cannot hold up
        // a test.
        controller->askAboutEdits = [](std::shared_ptr<AAlert>, QWidget*, std::function<void(int)> answer) {
            answer(1001);
        };
        controller->show(SettingsTab::hotkeys, false, std::nullopt);
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    }
    ~HotkeysTabInWindow() override {
        // The controller is destroyed while the state still lives. Widgets given to deleteLater
        // are then deleted by the posted events sent here, also before the state goes.
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Searches inside the tab, not the whole window, so a widget of the same name elsewhere cannot
    // be taken for the field. The tab must exist; a key without a cell gives null.
    HotkeyRecorder* field(const std::string& key) const {
        auto* cell = controller->window()->findChild<HotkeysTab*>()->findChild<QWidget*>(QString::fromStdString(key));
        return cell ? cell->findChild<HotkeyRecorder*>() : nullptr;
    }
    DSButton* saveButton() const { return controller->window()->findChild<DSButton*>("settings:save"); }
    // Reads the raw bytes, so that a comparison notices any rewrite that alters the file, not just
    // changed values.
    std::string file() const {
        std::ifstream in(support() / "config.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(HotkeysTabInWindow, AClashBlocksSaveAndClearingEitherLiftsIt) {
    ASSERT_TRUE(controller->window()->findChild<HotkeysTab*>());
    const std::string before = file();
    HotkeyRecorder* grammar = field("grammarHotkey");
    ASSERT_TRUE(grammar);
    controller->draft()->setText("grammarHotkey", "CommandOrControl+Alt+Y");  // as a recording stores it
    // Each of the two fields names the other one: grammar reports the translation hotkey, and the
    // translation field reports grammar.
    EXPECT_EQ(grammar->message(),
              state->ui().t()("hk.duplicate", {{"name", state->ui().t()("settings.hk.translate")}}));
    EXPECT_EQ(field("hotkey")->message(),
              state->ui().t()("hk.duplicate", {{"name", state->ui().t()("settings.hk.grammar")}}));
    EXPECT_FALSE(saveButton()->isEnabled());
    ASSERT_TRUE(grammar->clearButton()->isVisible());
    // Clearing one side is enough to remove both messages and enable Save again.
    QTest::mouseClick(grammar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(grammar->message(), "");
    EXPECT_EQ(field("hotkey")->message(), "");
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_EQ(file(), before);  // nothing written before Save
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    // The cleared hotkey is saved as an empty text; "?" would show that the key is missing from
    // the file. The other hotkey is saved as it was.
    EXPECT_EQ(config().value("grammarHotkey", "?"), "");
    EXPECT_EQ(config().value("hotkey", "?"), "CommandOrControl+Alt+Y");
}

}  // namespace
}  // namespace tolvex::test
