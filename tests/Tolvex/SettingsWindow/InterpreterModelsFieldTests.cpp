/*
 * Checks the field that chooses where the interpreter runs and at what quality, and the note on
 * how fast recognition is on this computer. Settings and measured speeds are prepared first, then
 * the field is opened and driven through its popup and segments, and the outcome is read from
 * three draft keys and from the widgets on show. The field redraws itself on a change and the
 * former widgets linger for a turn, so the helpers look them up afresh and skip the hidden ones.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Interpreter/InterpreterModels.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "ModelFiles/DeviceSpeedStore.hpp"
#include "SettingsWindow/InterpreterModelsField.hpp"
#include "SettingsWindow/SymbolNote.hpp"
#include "Tolvex/SettingsWindow/TabFixture.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

class InterpreterModelsFieldTest : public test::TabFixture {
protected:
    // The pointer kept in field is what the other helpers search, so they can be used only after
    // this call.
    InterpreterModelsField* open() {
        field = shown(new InterpreterModelsField(state->ui(), state->models(), *draft), 640);
        return field;
    }
    // The child on show under that name: what was drawn before a change goes a turn later.
    template <class Widget = QWidget>
    Widget* current(const char* anchor) const {
        // isVisibleTo asks whether the child would show along with the field, so a hidden leftover
        // of the same name is passed over. Null means that nothing of that name is on show.
        for (auto* each : field->findChildren<Widget*>(anchor))
            if (each->isVisibleTo(field)) return each;
        return nullptr;
    }
    // Call it again after each change instead of keeping the pointer, as a redraw may have put
    // another control in its place.
    DSSegmentedBase* quality() const { return current<DSSegmentedBase>("interp.quality"); }
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on and its
    // next checks fail too.
    void pickRunsOn(const std::string& title) {
        auto* runsOn = current("interp.runsOn");
        ASSERT_NE(runsOn, nullptr);
        ASSERT_TRUE(test::pickInPopup(*runsOn->findChild<DSSelectBase*>(), title));
    }
    // Files the figure under the current recognition model and the given device, so that it counts
    // for the model the field asks about.
    void measured(EngineDevice device, double figure) {
        DeviceSpeed speed;
        speed.engine = ModelEngine::recognition;
        speed.model = state->models().whisperModels().modelId();
        speed.device = device;
        speed.figure = figure;
        speed.runs = 3;
        speed.at = std::chrono::system_clock::now();
        state->models().deviceSpeeds().record(speed);
    }
    // The speed note on show: its anchor, symbol and text; none without one.
    std::optional<std::vector<std::string>> note() const {
        for (const char* anchor : {"speech.tightNote", "speech.slowWarning"})
            if (auto* shown = current<SymbolNote>(anchor))
                return std::vector<std::string>{anchor, shown->symbol(), shown->label()->text()};
        return std::nullopt;
    }
    // Always in the order provider, recognition, voice, with "-" where a key has no text, so a
    // test can compare all three at once.
    std::vector<std::string> keys() const {
        std::vector<std::string> values;
        for (const auto key : {InterpreterModels::providerKey, InterpreterModels::asrKey, InterpreterModels::voiceKey})
            values.push_back(SettingsStore::string(draft->values(), key).value_or("-"));
        return values;
    }

    InterpreterModelsField* field = nullptr;
};

TEST_F(InterpreterModelsFieldTest, TheThreeSettingsMoveTogetherAndTheExtraQualityIsLostThroughThisComputer) {
    const json before = config();
    // Puts the three keys for running on this computer into the draft before the field is drawn.
    for (const auto& [key, value] : InterpreterModels::patch(false, false)) draft->set(key, value);
    open();
    const std::vector<std::string> local{"local", "local", "local"};
    const std::vector<std::string> high{"cloud:tolvex", "cloud", "local"};
    // Extra differs from high in the voice key alone. Segment 0 of the quality control stands for
    // high and segment 1 for extra.
    const std::vector<std::string> extra{"cloud:tolvex", "cloud", "cloud"};
    // On this computer the quality is locked at high, dimmed, and told why.
    ASSERT_NE(quality(), nullptr);
    EXPECT_TRUE(quality()->isChosen(0));
    EXPECT_FALSE(quality()->isEnabled());
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(quality()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.55);
    EXPECT_NE(current("interp.qualityLocked"), nullptr);
    EXPECT_EQ(current("interp.extraWarning"), nullptr);

    pickRunsOn("Tolvex Cloud");
    EXPECT_EQ(keys(), high);
    ASSERT_NE(quality(), nullptr);
    EXPECT_TRUE(quality()->isEnabled());
    EXPECT_EQ(quality()->graphicsEffect(), nullptr);
    EXPECT_EQ(current("interp.qualityLocked"), nullptr);
    quality()->segment(1)->click();
    EXPECT_EQ(keys(), extra);
    // Lets the turn pass in which the widgets drawn before the click go away.
    QApplication::processEvents();
    EXPECT_NE(current("interp.extraWarning"), nullptr);
    EXPECT_TRUE(quality()->isChosen(1));
    quality()->segment(0)->click();
    EXPECT_EQ(keys(), high);
    quality()->segment(1)->click();
    // Running on this computer sets the voice key back to "local", and the earlier choice of extra
    // is not remembered: going back to the cloud gives high.
    pickRunsOn("Tolvex Offline");
    EXPECT_EQ(keys(), local);
    EXPECT_EQ(current("interp.extraWarning"), nullptr);
    pickRunsOn("Tolvex Cloud");
    EXPECT_EQ(keys(), high);
    EXPECT_EQ(config(), before);  // nothing saved
}

TEST_F(InterpreterModelsFieldTest, TheSpeedNoteTellsATightOrSlowRecognitionWithOneFractionDigit) {
    struct Row {
        double figure;
        std::optional<std::vector<std::string>> note;
    };
    const auto tight = [&](const char* sec) {
        return std::vector<std::string>{"speech.tightNote", "timer", text("interp.asrLocalTight", {{"sec", sec}})};
    };
    const auto slow = [&](const char* sec) {
        return std::vector<std::string>{"speech.slowWarning", "exclamationmark.triangle",
                                        text("interp.asrLocalSlow", {{"sec", sec}})};
    };
    // The limits apply to the figure before rounding: above 3 is tight, above 6 is slow. So 3.01
    // gets a note although it reads "3.0", 6.0 is still tight, and 6.01 is slow though it also
    // reads "6.0". 12.26 is rounded to "12.3".
    const std::vector<Row> rows{
        {3.0, std::nullopt}, {0.4, std::nullopt}, {3.01, tight("3.0")},  {4.5, tight("4.5")},
        {6.0, tight("6.0")}, {6.01, slow("6.0")}, {12.26, slow("12.3")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.figure);
        // Comes first, since the provider and the figure have to go into the draft and state the
        // field is then built on.
        remake();
        draft->set("interpreterProvider", "local");
        measured(EngineDevice::cpu, row.figure);
        open();
        EXPECT_EQ(note(), row.note);
        // Never while the interpreter runs in the cloud.
        pickRunsOn("Tolvex Cloud");
        EXPECT_EQ(note(), std::nullopt);
    }
}

TEST_F(InterpreterModelsFieldTest, TheFigureIsWrittenInTheInterfaceLanguage) {
    switches({{"TOLVEX_UI_LANGUAGE", "ru"}});
    remake();
    draft->set("interpreterProvider", "local");
    measured(EngineDevice::cpu, 4.5);
    open();
    const auto shown = note();
    ASSERT_TRUE(shown);
    // Element 2 is the text of the note. The figure 4.5 lies in the tight range, so there is a
    // note, and Russian writes it with a decimal comma.
    EXPECT_NE((*shown)[2].find("4,5"), std::string::npos) << (*shown)[2];
}

TEST_F(InterpreterModelsFieldTest, TheNoteFollowsTheDeviceTheDraftWouldPick) {
    remake(true);
    draft->set("interpreterProvider", "local");
    // The two figures fall on either side of the limits: 7 on the processor is slow, 2 on the
    // graphics card needs no note. The note therefore tells which device was picked.
    measured(EngineDevice::cpu, 7);
    measured(EngineDevice::gpu, 2);
    open();
    EXPECT_EQ(note(), std::nullopt);  // automatic: the faster graphics card
    // Blanks and capitals around the device name do not matter, so this reads as the processor.
    // The field follows the unsaved draft without being opened again.
    draft->set("recognitionDevice", " CPU ");
    ASSERT_TRUE(note());
    EXPECT_EQ((*note())[0], "speech.slowWarning");
    draft->set("recognitionDevice", "gpu");
    EXPECT_EQ(note(), std::nullopt);
    draft->set("recognitionDevice", "elsewhere");  // automatic
    EXPECT_EQ(note(), std::nullopt);
}

}  // namespace
}  // namespace tolvex
