/*
 * Builds the interpreter's settings tab, and two of the controls that belong with it, over a
 * settings draft and checks what they show and what they write back. The tests seed the draft and
 * the fixture's model state, create the widget, then find its parts by anchor or label and compare
 * them with expected texts, mostly row by row from a table. Some tables make a fresh widget for
 * each row, while others keep one widget and change the draft under it, which also proves that it
 * follows live changes. A pick in a popup or a key press goes the other way and is read back from
 * the draft. Only after the draft is saved does the settings store hold the pick.
 */
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "SettingsWindow/InterpreterTab.hpp"
#include "SettingsWindow/PreviewVoiceButton.hpp"
#include "SettingsWindow/VoiceQualityField.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/SettingsWindow/TabFixture.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

class InterpreterTabTest : public test::TabFixture {
protected:
    // The links hold the raw pointer taken from service.get(), so the link is cleared before the
    // service is destroyed. In the other order the link would point at a dead object for a moment.
    // This body runs before the base fixture's members go, so state can still be used here.
    ~InterpreterTabTest() override {
        state->links().interpreter.assign(nullptr);
        service.reset();
    }

    // The texts of the missing-model warnings, top to bottom.
    std::vector<std::string> warnings(QWidget& tab) const {
        std::vector<std::string> texts;
        // The order of these two anchors is the order of the result, and the table test compares
        // whole vectors, so swapping them would break it.
        for (const char* anchor : {"interp.asrMissing", "interp.voiceMissing"})
            if (auto* callout = tab.findChild<QWidget*>(anchor); callout && callout->isVisibleTo(&tab))
                for (auto* label : callout->findChildren<KitLabel*>())
                    if (label->isVisibleTo(&tab)) {
                        texts.push_back(label->text());
                        // Only the first visible label of a callout counts, so further labels in
                        // it are ignored. A callout that is absent or hidden adds no entry at all.
                        break;
                    }
        return texts;
    }
    // Gives an empty string when the anchor or its label is not found, so a missing field appears
    // as a failed comparison and not as a crash.
    static std::string labelOf(QWidget& tab, const char* anchor) {
        auto* field = test::anchored(tab, anchor);
        auto* label = field ? field->findChild<KitLabel*>("field:label") : nullptr;
        return label ? label->text() : "";
    }
    // Null when the row is not there. The callers use the result at once, so the row has to exist
    // in the tab under test.
    DSSwitch* recordSwitch(QWidget& tab) {
        auto* row = test::anchored(tab, "interp.recordAudio");
        return row ? row->findChild<DSSwitch*>() : nullptr;
    }

    // Stays null except in the preview test, which assigns it and links it to the state. The
    // fixture keeps it alive for as long as that link exists.
    std::unique_ptr<test::ViewService> service;
};

TEST_F(InterpreterTabTest, RowsAndWarningsFollowTheSpeechTheQualityAndTheVoiceModel) {
    // One case: the settings and model state put in, then the rows and warnings expected out. In
    // stored, a JSON null stands for a key that is absent from the draft.
    struct Row {
        const char* name;
        SettingsMap stored;
        // The first two go to the fixture's voice; downloading is reported through the status in
        // the models state instead.
        bool installed, marker, downloading;
        bool voiceRow, speechRows, steps, duckVolume;
        std::vector<std::string> warnings;  // text keys
    };
    // Laid over the base settings, this turns all three providers from local to cloud and leaves
    // the speech switch as it was.
    const SettingsMap extra{{"interpreterProvider", "cloud:tolvex"},
                            {"interpreterAsrProvider", "cloud"},
                            {"interpreterTtsProvider", "cloud"}};
    // Takes base by value, so the shared maps stay unchanged. A key present in both gets the value
    // from more: with(on, extra) keeps interpreterTtsEnabled true but has "cloud" as the voice
    // provider.
    const auto with = [](SettingsMap base, const SettingsMap& more) {
        for (const auto& [key, value] : more) base[key] = value;
        return base;
    };
    const SettingsMap on{{"interpreterTtsEnabled", true},
                         {"interpreterProvider", "local"},
                         {"interpreterAsrProvider", "local"},
                         {"interpreterTtsProvider", "local"}};
    // The seven flags follow the field order: installed, marker, downloading, then voiceRow,
    // speechRows, steps, duckVolume. The local voice needs installed for its row, while the cloud
    // voice needs marker: with(on, extra) with installed true and marker false expects no voice
    // row and the marker warning. The steps row is expected only with speech on and the local
    // voice, whether that voice is installed or not.
    const std::vector<Row> rows{
        {"speech off, the voice missing: no voice warning",
         with(on, {{"interpreterTtsEnabled", false}}),
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         {"interp.whisperMissing"}},
        {"speech off, the voice ready: its row stays",
         with(on, {{"interpreterTtsEnabled", nullptr}}),
         true,
         false,
         false,
         true,
         false,
         false,
         false,
         {"interp.whisperMissing"}},
        {"speech on with the local voice", on, true, false, false, true, true, true, true, {"interp.whisperMissing"}},
        {"extra quality with the watermark alone", with(on, extra), false, true, false, true, true, false, true, {}},
        {"extra quality without the watermark",
         with(on, extra),
         true,
         false,
         false,
         false,
         true,
         false,
         true,
         {"speech.markerMissing"}},
        {"the local voice missing",
         on,
         false,
         true,
         false,
         false,
         true,
         true,
         true,
         {"interp.whisperMissing", "interp.voiceMissing"}},
        {"a voice download running",
         with(on, extra),
         false,
         false,
         true,
         false,
         true,
         false,
         true,
         {"models.voiceDownloading"}},
        {"other sound not lowered",
         with(on, {{"interpreterDuckOriginal", false}}),
         true,
         false,
         false,
         true,
         true,
         true,
         false,
         {"interp.whisperMissing"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A row sets only the keys it names, so each one starts from a remade fixture and not from
        // the settings of the row before.
        remake();
        whisper(false, true);  // the cloud's voice-activity model alone
        voice->installed = row.installed;
        voice->marker = row.marker;
        SupertonicStatus status;
        status.downloading = row.downloading;
        state->models().supertonicStatus.set(status);
        // A null becomes std::nullopt here, so the second row tests an absent speech switch, which
        // has to act like false.
        for (const auto& [key, value] : row.stored)
            draft->set(key, value.is_null() ? std::nullopt : std::optional(value));
        // Taken after the seeding and before the tab exists, so that the comparison at the end
        // catches any write made while the tab is built.
        const SettingsMap before = draft->values();
        InterpreterTab tab(state->ui(), state->models(), state->settings(), state->shared(), state->links(), *draft,
                           [] {});
        EXPECT_EQ(test::visibleIn(tab, "interp.voiceRow"), row.voiceRow);
        for (const char* anchor : {"interp.rate", "interp.gap", "interp.duck"})
            EXPECT_EQ(test::visibleIn(tab, anchor), row.speechRows) << anchor;
        EXPECT_EQ(test::visibleIn(tab, "interp.steps"), row.steps);
        EXPECT_EQ(test::visibleIn(tab, "interp.duckVolume"), row.duckVolume);
        // The keys are translated before the comparison, and the order counts: the speech
        // recognition warning comes before the one for the voice.
        std::vector<std::string> wanted;
        for (const auto& key : row.warnings) wanted.push_back(text(key));
        EXPECT_EQ(warnings(tab), wanted);
        EXPECT_TRUE(draft->values() == before);  // opening writes nothing
    }
}

// Recording depends on saved sessions: a stored true is shown as off, and the switch is locked,
// until sessions are saved. The same tab is kept throughout, so every later expectation also needs
// it to react to the draft.
TEST_F(InterpreterTabTest, RecordingWaitsForSavedSessionsAndTheDraftCostNoteNamesTheSource) {
    draft->set("interpreterRecordAudio", true);
    draft->set("interpreterAsrProvider", "local");
    InterpreterTab* tab = shown(new InterpreterTab(state->ui(), state->models(), state->settings(), state->shared(),
                                                   state->links(), *draft, [] {}),
                                720);
    EXPECT_FALSE(test::usable(*tab, "interp.recordAudio"));
    EXPECT_FALSE(recordSwitch(*tab)->isOn());
    EXPECT_TRUE(test::visibleIn(*tab, "interp.recordAudioNeedsSave"));
    // Nothing sets interpreterRecordAudio again, so the switch turning on here shows that the
    // stored true was kept while the row was locked.
    draft->set("interpreterSaveSessions", true);
    EXPECT_TRUE(test::usable(*tab, "interp.recordAudio"));
    EXPECT_TRUE(recordSwitch(*tab)->isOn());
    EXPECT_FALSE(test::visibleIn(*tab, "interp.recordAudioNeedsSave"));

    EXPECT_FALSE(test::visibleIn(*tab, "interp.draftCost"));
    draft->set("interpreterShowDraft", true);
    // Finds the callout again on each call, so the text is the one shown after the latest change
    // of provider.
    const auto cost = [&] {
        auto* callout = test::anchored(*tab, "interp.draftCost");
        return callout->findChild<KitLabel*>()->text();
    };
    EXPECT_TRUE(test::visibleIn(*tab, "interp.draftCost"));
    EXPECT_EQ(cost(), text("interp.draftCostLocal"));
    draft->set("interpreterAsrProvider", "cloud");
    EXPECT_EQ(cost(), text("interp.draftCostCloud"));
}

TEST_F(InterpreterTabTest, SliderLabelsWriteTheirNumbers) {
    struct Row {
        const char* key;
        std::optional<json> stored;
        const char* anchor;
        std::string label;
    };
    // Out-of-range and wrongly typed values are part of the table. A volume of 1.7 is held to 100
    // %, -0.3 to 0 %, and the text "loud" falls back to 20 %. Milliseconds become seconds with at
    // least one decimal: 1500 gives "1.5", 1000 gives "1.0", and an absent gap gives "0.25".
    const std::vector<Row> rows{
        {"interpreterTtsRate", 0, "interp.rate", "Speaking tempo: Auto"},
        {"interpreterTtsRate", 1.25, "interp.rate", "Speaking tempo: 1.25\u00D7"},
        {"interpreterTtsRate", std::nullopt, "interp.rate", "Speaking tempo: Auto"},
        {"interpreterDuckVolume", 1.7, "interp.duckVolume", "Other sound at 100 % while speaking"},
        {"interpreterDuckVolume", -0.3, "interp.duckVolume", "Other sound at 0 % while speaking"},
        {"interpreterDuckVolume", "loud", "interp.duckVolume", "Other sound at 20 % while speaking"},
        {"interpreterDuckVolume", 0.35, "interp.duckVolume", "Other sound at 35 % while speaking"},
        {"interpreterPauseMs", std::nullopt, "interp.pause", text("interp.pause", {{"seconds", "0.6"}})},
        {"interpreterPauseMs", 1500, "interp.pause", text("interp.pause", {{"seconds", "1.5"}})},
        {"interpreterTtsGapMs", std::nullopt, "interp.gap", text("interp.ttsGap", {{"seconds", "0.25"}})},
        {"interpreterTtsGapMs", 1000, "interp.gap", text("interp.ttsGap", {{"seconds", "1.0"}})},
    };
    draft->set("interpreterTtsEnabled", true);
    // One tab serves all rows, so a label is right only if it is rewritten on each change of the
    // draft.
    InterpreterTab tab(state->ui(), state->models(), state->settings(), state->shared(), state->links(), *draft, [] {});
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + (row.stored ? row.stored->dump() : "absent"));
        draft->set(row.key, row.stored);
        EXPECT_EQ(labelOf(tab, row.anchor), row.label);
    }
}

// Checks the tempo select against InterpreterSpeech::adaptiveTempo, so the tab cannot say Auto for
// a value that the interpreter would take as a fixed tempo.
TEST_F(InterpreterTabTest, TheTempoOffersAutoAndShowsWhatTheInterpreterUses) {
    struct Row {
        std::optional<json> stored;
        std::string shown;
    };
    draft->set("interpreterTtsEnabled", true);
    // Zero, a negative number, an absent key and a text all count as Auto. The select rounds to
    // one decimal, so 1.25 is shown as 1.3×, while the field's label writes the same value as
    // 1.25×.
    for (const Row& row : std::vector<Row>{{0, text("ws.tempoAuto")},
                                           {-1, text("ws.tempoAuto")},
                                           {std::nullopt, text("ws.tempoAuto")},
                                           {"fast", text("ws.tempoAuto")},
                                           {1.2, "1.2\u00D7"},
                                           {1.25, "1.3\u00D7"}}) {
        SCOPED_TRACE(row.stored ? row.stored->dump() : "absent");
        draft->set("interpreterTtsRate", row.stored);
        InterpreterTab* tab = shown(new InterpreterTab(state->ui(), state->models(), state->settings(), state->shared(),
                                                       state->links(), *draft, [] {}),
                                    720);
        auto* rate = test::anchored(*tab, "interp.rate");
        ASSERT_NE(rate, nullptr);
        auto* select = rate->findChild<DSSelectBase*>();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->shownText(), row.shown);
        // Auto here exactly when the interpreter adapts its tempo to the same stored value.
        const bool adaptive = InterpreterSpeech::adaptiveTempo(draft->number(SettingsKeys::interpreterTtsRate));
        // Compares two truths, so it fails both when Auto is shown for a fixed tempo and when a
        // number is shown for an adaptive one.
        EXPECT_EQ(row.shown == text("ws.tempoAuto"), adaptive);
        EXPECT_EQ(test::popupTitles(*select).front(), text("ws.tempoAuto"));
        delete tab;
    }
    // This tab opens on 1.25, the value left by the last row, so both picks below are real
    // changes.
    InterpreterTab* tab = shown(new InterpreterTab(state->ui(), state->models(), state->settings(), state->shared(),
                                                   state->links(), *draft, [] {}),
                                720);
    auto* select = test::anchored(*tab, "interp.rate")->findChild<DSSelectBase*>();
    ASSERT_TRUE(test::pickInPopup(*select, "1.5\u00D7"));
    EXPECT_EQ(draft->value("interpreterTtsRate"), json(1.5));
    // The next check reads the settings store and not the draft, so the pick has to be saved
    // first.
    draft->save();
    EXPECT_FALSE(InterpreterSpeech::adaptiveTempo(state->settings().store().number(SettingsKeys::interpreterTtsRate)));
    EXPECT_EQ(labelOf(*tab, "interp.rate"), "Speaking tempo: 1.5\u00D7");
    ASSERT_TRUE(test::pickInPopup(*select, text("ws.tempoAuto")));
    // Picking Auto stores a zero and does not remove the key. The JSON library compares numbers by
    // value, so an integer 0 would pass here too.
    EXPECT_EQ(draft->value("interpreterTtsRate"), json(0.0));
    draft->save();
    EXPECT_TRUE(InterpreterSpeech::adaptiveTempo(state->settings().store().number(SettingsKeys::interpreterTtsRate)));
    EXPECT_EQ(labelOf(*tab, "interp.rate"), "Speaking tempo: Auto");
}

// A stored microphone id other than the default is shown as the default microphone, but the stored
// id must survive until the user picks something.
TEST_F(InterpreterTabTest, TheSourceShowsAnyMicrophoneAsTheDefaultOneAndWritesNothingUntilAPick) {
    struct Row {
        std::optional<json> stored;
        const char* shown;
    };
    for (const Row& row : std::vector<Row>{{"mic:alsa_input.usb-12", "interp.defaultMic"},
                                           {"mic:default", "interp.defaultMic"},
                                           {"default", "interp.outsound"},
                                           {std::nullopt, "interp.outsound"},
                                           {3, "interp.outsound"}}) {
        SCOPED_TRACE(row.stored ? row.stored->dump() : "absent");
        remake();
        // The absent case sets nothing and relies on remake() for a draft without the key.
        if (row.stored) draft->set("interpreterSource", *row.stored);
        InterpreterTab* tab = shown(new InterpreterTab(state->ui(), state->models(), state->settings(), state->shared(),
                                                       state->links(), *draft, [] {}),
                                    720);
        auto* source = test::selectOf(*tab, text("interp.source"));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->shownText(), text(row.shown));
        // After opening, the draft still holds the exact stored value: "mic:alsa_input.usb-12" is
        // not rewritten to "mic:default", and an absent key stays absent.
        EXPECT_EQ(draft->value("interpreterSource"), row.stored);
        // Only the last row goes on to pick. Its number is no valid source, and the pick replaces
        // it with a proper text value.
        if (row.stored == json(3)) {
            ASSERT_TRUE(test::pickInPopup(*source, text("interp.defaultMic")));
            EXPECT_EQ(draft->value("interpreterSource"), json("mic:default"));
        }
    }
}

TEST_F(InterpreterTabTest, TheVoiceMenuIsTitledByTheSpeechVoiceLabel) {
    // With both flags set the voice row is there in both rounds, since the local voice needs the
    // first and the cloud voice the second.
    voice->installed = true;
    voice->marker = true;
    for (const bool extra : {false, true}) {
        SCOPED_TRACE(extra ? "the cloud voice" : "the local voice");
        draft->set("interpreterProvider", "cloud:tolvex");
        draft->set("interpreterTtsProvider", extra ? "cloud" : "local");
        // Set anew in each round, because the pick at the end of the first round leaves
        // "supertonic:M1" in the draft.
        draft->set("interpreterTtsVoice", "supertonic:nobody");
        InterpreterTab* tab = shown(new InterpreterTab(state->ui(), state->models(), state->settings(), state->shared(),
                                                       state->links(), *draft, [] {}),
                                    720);
        auto* select = test::selectOf(*tab, text("interp.voice"));
        ASSERT_NE(select, nullptr);
        std::vector<std::string> wanted;
        for (const auto& each : SpeechVoices::all()) wanted.push_back(speechVoiceLabel(each, extra));
        const auto titles = test::popupTitles(*select);
        EXPECT_EQ(titles, wanted);
        // Guards the fixed indexes 2 and 5 used below; a shorter list would stop the test here.
        ASSERT_EQ(titles.size(), 10u);
        EXPECT_EQ(titles[2], extra ? "Noelle" : "Iris");
        // An unknown voice shows the first voice.
        EXPECT_EQ(select->shownText(), wanted.front());
        EXPECT_EQ(select->shownIcon(), "figure.stand.dress");
        // The title at this position comes from the label, but the id written is the same in both
        // rounds, so the stored voice does not depend on the titles.
        ASSERT_TRUE(test::pickInPopup(*select, titles[5]));
        EXPECT_EQ(draft->value("interpreterTtsVoice"), json("supertonic:M1"));
    }
}

TEST_F(InterpreterTabTest, ThePreviewButtonEndsAtOnceWithoutAServiceAndRunsOneSampleAtATime) {
    // The language "xx" has no sample sentence, so the preview can run from start to end without
    // any sound.
    PreviewVoiceButton* button = shown(new PreviewVoiceButton(
        state->ui(), state->models(), state->settings(), state->links(), "supertonic:F1", "xx", SpeechSource::local));
    // No interpreter service is linked yet, so the click must leave the button idle and not stuck
    // in its busy state.
    button->button()->click();
    EXPECT_FALSE(button->previewing());
    EXPECT_TRUE(button->button()->isEnabled());
    EXPECT_EQ(button->button()->symbol(), "speaker.wave.2");

    service =
        std::make_unique<test::ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                            state->shared(), state->links(), std::make_shared<test::StandInRecorder>());
    state->links().interpreter.assign(service.get());
    button->button()->click();
    // The sample waits for the main thread: it is busy and cannot be pressed again.
    EXPECT_TRUE(button->previewing());
    EXPECT_FALSE(button->button()->isEnabled());
    EXPECT_EQ(button->button()->symbol(), "speaker.wave.3.fill");
    // A second click during the preview must neither end it nor make the button usable.
    button->button()->click();
    EXPECT_TRUE(button->previewing());
    // A language without a sample sentence plays nothing and the button is idle again.
    ASSERT_TRUE(main->runUntil([&] { return !button->previewing(); }));
    EXPECT_TRUE(button->button()->isEnabled());
    EXPECT_EQ(button->button()->symbol(), "speaker.wave.2");
}

TEST_F(InterpreterTabTest, TheVoiceQualityFieldShowsTheStepsTheVoiceWouldRun) {
    struct Row {
        std::optional<json> stored;
        int steps;
    };
    auto* field = shown(new VoiceQualityField(state->ui(), *draft), 480);
    auto* label = field->findChild<KitLabel*>("field:label");
    ASSERT_NE(label, nullptr);
    // Values are rounded, then held to the top of 12: 9.6 gives 10, 2.4 gives 2, 11.5 gives 12 and
    // 20 gives 12. Zero, negative, non-numeric and absent values all give the default of 8.
    for (const Row& row : std::vector<Row>{
             {9.6, 10}, {0, 8}, {-1, 8}, {"fine", 8}, {std::nullopt, 8}, {20, 12}, {2, 2}, {2.4, 2}, {11.5, 12}}) {
        SCOPED_TRACE(row.stored ? row.stored->dump() : "absent");
        draft->set("interpreterTtsSteps", row.stored);
        EXPECT_EQ(label->text(), text("tts.quality", {{"steps", std::to_string(row.steps)}}));
    }
    // The slider writes whole steps as floating-point numbers.
    draft->set("interpreterTtsSteps", std::nullopt);
    auto* slider = field->findChild<DSSlider*>();
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    // The draft has no value at this point, so the slider stands at 8 and one key press to the
    // left gives 7.
    QTest::keyClick(slider, Qt::Key_Left);
    const auto written = draft->value("interpreterTtsSteps");
    // The type is checked apart from the value, because the JSON library treats 7 and 7.0 as equal
    // and a plain comparison would not notice an integer.
    ASSERT_TRUE(written && written->is_number_float());
    EXPECT_DOUBLE_EQ(written->get<double>(), 7.0);
    EXPECT_EQ(label->text(), text("tts.quality", {{"steps", "7"}}));
}

}  // namespace
}  // namespace tolvex
