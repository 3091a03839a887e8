#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "Net/HTTP.hpp"
#include "SettingsSection/SInterpreter.hpp"
#include "SettingsSection/SSource.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/FreePort.hpp"
#include "support/StandInRecorder.hpp"

namespace tolvex::test {
namespace {

// Both setups leave out the voice's provider, interpreterTtsProvider, so that a test can vary the
// voice apart from the rest.
const nlohmann::json localSetup{{"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}};
const nlohmann::json cloudSetup{{"interpreterProvider", "cloud:tolvex"}, {"interpreterAsrProvider", "cloud"}};

// Takes the config by value, so the shared setups above stay as they are. On a key present in
// both, the value from `more` wins, and nested objects would be replaced whole.
nlohmann::json with(nlohmann::json config, const nlohmann::json& more) {
    config.update(more);
    return config;
}

class SInterpreterTest : public SettingsPageFixture {
protected:
    std::string text(const std::string& key, const TextParams& params = {}) const {
        return state->ui().t()(key, params);
    }

    // The cloud's voice, saved after the start, which turns a stored one off once.
    void withCloudVoice() {
        ASSERT_TRUE(state->settings().save({{"interpreterTtsProvider", "cloud"}}));
        // The save goes to the settings directly and not through the draft, so the draft is given
        // the key by name before a page is built on it.
        draft->adopt({"interpreterTtsProvider"});
    }

    // The dropdown whose accessibility text is that of `key`; none when the page shows no such row.
    ADropdownBase* dropdown(const std::string& key) {
        // A dropdown's name is its label, a colon and the shown value. With the colon in the
        // prefix, a label that is only the beginning of a longer one cannot match the longer one's
        // row.
        const std::string name = text(key) + ": ";
        for (auto* found : controls<ADropdownBase>())
            if (nameOf(found).toStdString().starts_with(name)) return found;
        return nullptr;
    }
    std::string shown(const std::string& key) {
        ADropdownBase* found = dropdown(key);
        // A missing row gives a readable text instead of a crash, so the failed comparison names
        // the key.
        return found ? found->title() : "<no " + key + ">";
    }
    ASegBase* seg(const std::string& key) {
        for (auto* found : controls<ASegBase>())
            if (nameOf(found).toStdString() == text(key)) return found;
        return nullptr;
    }
    // A failed ASSERT leaves only this helper and not the test, so the checks after a pick still
    // run. The events are processed at the end so that the page has caught up before it is read
    // again.
    void pick(const std::string& key, const std::string& title) {
        ADropdownBase* found = dropdown(key);
        ASSERT_TRUE(found) << key;
        ASSERT_TRUE(pickInPopup(*found, title)) << key << ": " << title;
        QApplication::processEvents();
    }
    // Clicks the middle of the segment as a user would, so a disabled segment gets the click too
    // and has to ignore it.
    void press(const std::string& key, int index) {
        ASegBase* found = seg(key);
        ASSERT_TRUE(found) << key;
        QWidget* segment = found->segments().at(std::size_t(index));
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
        QApplication::processEvents();
    }
    void TearDown() override {
        // The base goes first, with the service still alive: a test that stopped early at an
        // ASSERT may have left the links pointing at it.
        SettingsPageFixture::TearDown();
        service.reset();
    }

    std::unique_ptr<InterpreterService> service;  // the app's interpreter, where a test sets one
};

TEST_F(SInterpreterTest, EveryDropdownShowsTheOptionNearestToWhatIsStoredAndRewritesNothing) {
    struct Row {
        const char* name;
        nlohmann::json config;
        std::map<std::string, std::string> shown;  // accessibility key → title shown
    };
    // The lists are coarser than what can be stored. A gap of 200 ms is as far from 0.15 s as from
    // 0.25 s and shows the lower one, while a rate of 1.25 goes up to 1.3× and 7.5 steps to 8.
    // Values past an end show the end: a gap of 5000 ms shows 2 s, one of -40 ms shows 0 s, and 20
    // steps show 12. A rate that is missing, zero or negative shows Auto, and a text where a
    // number belongs shows 0.25 s for the gap and 0.6 s for the pause.
    const std::vector<Row> rows{
        {"a particular microphone",
         {{"interpreterSource", "mic:alsa_input.usb-7"}},
         {{"ws.whatToTranslate", "Microphone"}, {"s.in.heard", "Detect language"}}},
        {"a rate of zero (Auto), halves and beyond the list",
         {{"interpreterTtsRate", 0}, {"interpreterTtsGapMs", 200}, {"interpreterPauseMs", 650}},
         {{"s.in.tempo", "Auto"}, {"s.in.gap", "0.15 s"}, {"s.in.pause", "0.6 s"}}},
        {"a negative rate, a gap and a pause beyond the lists",
         {{"interpreterTtsRate", -2}, {"interpreterTtsGapMs", 5000}, {"interpreterPauseMs", 5000}},
         {{"s.in.tempo", "Auto"}, {"s.in.gap", "2 s"}, {"s.in.pause", "1.5 s"}}},
        {"no rate", nlohmann::json::object(), {{"s.in.tempo", "Auto"}}},
        {"a rate that rounds up, values below the lists",
         {{"interpreterTtsRate", 1.25}, {"interpreterTtsGapMs", -40}, {"interpreterPauseMs", 10}},
         {{"s.in.tempo", "1.3×"}, {"s.in.gap", "0 s"}, {"s.in.pause", "0.3 s"}}},
        {"a rate beyond the list, values of the wrong type",
         {{"interpreterTtsRate", 3.4}, {"interpreterTtsGapMs", "long"}, {"interpreterPauseMs", "short"}},
         {{"s.in.tempo", "2.0×"}, {"s.in.gap", "0.25 s"}, {"s.in.pause", "0.6 s"}}},
        {"steps between whole numbers, a full lowering",
         {{"interpreterTtsSteps", 7.5}, {"interpreterDuckVolume", 1}},
         {{"s.in.steps", "8 steps"}, {"ws.quieter", "Down to 90 %"}}},
        {"no steps, a lowering between two levels",
         {{"interpreterTtsSteps", 0}, {"interpreterDuckVolume", 0.44}},
         {{"s.in.steps", "8 steps"}, {"ws.quieter", "Down to 40 %"}}},
        {"too many steps, lowering off whatever the level",
         {{"interpreterTtsSteps", 20}, {"interpreterDuckOriginal", false}, {"interpreterDuckVolume", 0.3}},
         {{"s.in.steps", "12 steps"}, {"ws.quieter", "Keep as it is"}}},
        {"a voice no one has", {{"interpreterTtsVoice", "supertonic:Q9"}}, {{"ws.voice", "Ava"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(with(localSetup, row.config));
        // Taken after the start, which may itself change stored values, so that a difference later
        // can only come from the page.
        const nlohmann::json stored = config();
        page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                           state->links(), state->account());
        for (const auto& [key, title] : row.shown) EXPECT_EQ(shown(key), title) << key;
        EXPECT_EQ(config(), stored);
        // The page refers to parts of the state, so it goes before the next start.
        window.reset();
    }
    // Without a target of its own (the start puts one in place of a language the app lacks) the interpreter
    // translates into the translation's target, and without that into Russian.
    start({{"targetLanguage", "de"}});
    draft->set("interpreterTargetLang", std::nullopt);
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    EXPECT_EQ(shown("s.in.into"), LanguageNames::inInterface("de", state->ui()));
    // The page is still open here, so the dropdown also has to follow a change of the draft made
    // elsewhere.
    draft->set("targetLanguage", std::nullopt);
    EXPECT_EQ(shown("s.in.into"), LanguageNames::inInterface("ru", state->ui()));
}

TEST_F(SInterpreterTest, EachPickStoresItsOwnKeyOnly) {
    // The microphone and the voice are values the dropdowns cannot show as they are: they appear
    // as "Microphone" and "Ava". A page that wrote back what it shows would replace them at the
    // first pick of something else, and the checks below would see it.
    start(with(localSetup, {{"interpreterSource", "mic:alsa_input.usb-7"},
                            {"targetLanguage", "fr"},
                            {"interpreterDuckVolume", 0.6},
                            {"interpreterTtsVoice", "supertonic:Q9"}}));
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    pick("s.in.into", LanguageNames::inInterface("de", state->ui()));
    EXPECT_EQ(config()["interpreterTargetLang"], "de");
    // The interpreter's target and the translation's target are separate keys, though the first
    // falls back to the second when it is missing.
    EXPECT_EQ(config()["targetLanguage"], "fr");
    EXPECT_EQ(config()["interpreterSource"], "mic:alsa_input.usb-7");
    pick("ws.whatToTranslate", "Computer sound");
    EXPECT_EQ(config()["interpreterSource"], "system");
    EXPECT_EQ(config()["interpreterTtsVoice"], "supertonic:Q9");
    pick("ws.voice", "Noah");
    EXPECT_EQ(config()["interpreterTtsVoice"], "supertonic:M3");

    pick("s.in.steps", "10 steps");
    EXPECT_EQ(config()["interpreterTtsSteps"], 10);
    // The comparison above would also accept 10.0, since the JSON library compares numbers by
    // value across integer and floating types. This line makes sure that a whole number is stored.
    EXPECT_TRUE(config()["interpreterTtsSteps"].is_number_integer());
    pick("s.in.tempo", "1.5×");
    EXPECT_EQ(config()["interpreterTtsRate"], 1.5);
    pick("s.in.gap", "0.4 s");
    EXPECT_EQ(config()["interpreterTtsGapMs"], 400);
    pick("s.in.pause", "0.9 s");
    EXPECT_EQ(config()["interpreterPauseMs"], 900);

    // Keeping other sound as it is keeps the level for later; a level turns the lowering back on.
    pick("ws.quieter", "Keep as it is");
    EXPECT_EQ(config()["interpreterDuckOriginal"], false);
    EXPECT_EQ(config()["interpreterDuckVolume"], 0.6);
    EXPECT_EQ(shown("ws.quieter"), "Keep as it is");
    pick("ws.quieter", "Down to 30 %");
    EXPECT_EQ(config()["interpreterDuckOriginal"], true);
    EXPECT_EQ(config()["interpreterDuckVolume"], 0.3);

    press("ws.viewLabel", 1);
    EXPECT_EQ(config()["interpreterView"], "teleprompter");
}

TEST_F(SInterpreterTest, TheQualityMovesOnlyTheVoiceAndTheVoiceRowsFollowIt) {
    struct Row {
        const char* name;
        nlohmann::json config;
        // extraShown says which of the two segments is selected, extraUsable whether the second
        // can be chosen. In the first row the cloud's voice is stored, but the work is done on
        // this computer, so the page shows the first segment and blocks the second.
        bool extraShown, extraUsable;
        std::string firstVoice;
    };
    const std::vector<Row> rows{
        {"on this computer, the cloud's voice stored", localSetup, false, false, "Ava"},
        {"in the cloud with the cloud's voice", cloudSetup, true, true, "Nadine"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.config);
        withCloudVoice();
        page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                           state->links(), state->account());
        ASegBase* quality = seg("s.in.quality");
        ASSERT_TRUE(quality);
        EXPECT_EQ(quality->isSelected(1), row.extraShown);
        EXPECT_EQ(quality->isSelected(0), !row.extraShown);
        EXPECT_EQ(quality->isDisabled(1), !row.extraUsable);
        // The local voice's steps are offered only while it speaks.
        EXPECT_EQ(dropdown("s.in.steps") != nullptr, !row.extraShown);
        // The voice list changes with the quality: "Ava" heads the local voices and "Nadine" the
        // cloud's.
        EXPECT_EQ(popupTitles(*dropdown("ws.voice")).front(), row.firstVoice);
        window.reset();
    }

    // On this computer the extra quality cannot be chosen.
    start(localSetup);
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    // The click lands on a disabled segment, so neither the voice's provider nor the interpreter's
    // may change.
    press("s.in.quality", 1);
    EXPECT_EQ(config()["interpreterTtsProvider"], "local");
    EXPECT_EQ(config()["interpreterProvider"], "local");
    window.reset();

    // In the cloud each choice writes the three keys, and the interpreter stays in the cloud.
    start(cloudSetup);
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    // No cloud voice was saved for this start, so the first segment is selected even in the cloud;
    // the second can be chosen now.
    EXPECT_TRUE(seg("s.in.quality")->isSelected(0));
    EXPECT_FALSE(seg("s.in.quality")->isDisabled(1));
    press("s.in.quality", 1);
    for (const auto& [key, value] : std::map<std::string, std::string>{{"interpreterProvider", "cloud:tolvex"},
                                                                       {"interpreterAsrProvider", "cloud"},
                                                                       {"interpreterTtsProvider", "cloud"}})
        EXPECT_EQ(config()[key], value) << key;
    EXPECT_TRUE(seg("s.in.quality")->isSelected(1));
    EXPECT_FALSE(dropdown("s.in.steps"));
    EXPECT_EQ(popupTitles(*dropdown("ws.voice")).front(), "Nadine");
    // Going back changes the voice's provider alone. The other two keys keep their cloud values,
    // so a lower voice quality does not move the translations to this computer.
    press("s.in.quality", 0);
    for (const auto& [key, value] : std::map<std::string, std::string>{{"interpreterProvider", "cloud:tolvex"},
                                                                       {"interpreterAsrProvider", "cloud"},
                                                                       {"interpreterTtsProvider", "local"}})
        EXPECT_EQ(config()[key], value) << key;
    EXPECT_TRUE(dropdown("s.in.steps"));
}

// Set to work on this machine without its local model, the translations stay here whether or not there is an account:
// the source row says so, as the interpreter's page header does, and follows a provider that a development run
// forces, which without an account asks for the sign-in.
TEST_F(SInterpreterTest, TheSourceNamesWhereTheTranslationsReallyGo) {
    start(localSetup);
    // Kept as a ViewService pointer because the test sets debugProvider further down. The service
    // member owns the object from the reset on, so this pointer must not be deleted.
    auto* run = new ViewService(state->ui(), state->settings(), state->models(), state->records(), state->shared(),
                                state->links(), std::make_shared<StandInRecorder>());
    service.reset(run);
    state->links().interpreter.assign(run);
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    // The row is looked up anew at each call, since the page may have replaced it after a change.
    // None or more than one gives a text that matches no expected name.
    const auto source = [&] {
        const auto rows = controls<SSource>();
        return rows.size() == 1 ? rows.front()->name().toStdString() : "no source row";
    };
    EXPECT_EQ(source(), "Tolvex Offline");
    RefusingPort refusing;
    // Signed in, out and in again, so the name is checked after a change in both directions. The
    // loop ends signed in, which the forced cloud provider below relies on to show "Tolvex Cloud"
    // first.
    for (const bool signedIn : {true, false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        state->account().setSignedIn(signedIn ? std::optional(AccountStore::Account{"a@b.c", "pass", refusing.url()})
                                              : std::nullopt);
        EXPECT_EQ(state->models().translator().interpreterProvider(), "local");
        EXPECT_EQ(source(), "Tolvex Offline");
    }
    run->debugProvider.set("cloud");
    EXPECT_EQ(source(), "Tolvex Cloud");
    state->account().setSignedIn(std::nullopt);
    EXPECT_EQ(source(), state->ui().t()("ws.signInToUse"));
    // Unlinked while the service is still alive; the teardown releases it later.
    state->links().interpreter.assign(nullptr);
    // The HTTP object is shared beyond this test, so it is given a new session before the next one
    // uses it.
    HTTP::shared().renewSession();
}

TEST_F(SInterpreterTest, TheSwitchesStoreTheirKeysAndTheSpeechIsRecordedOnlyIntoSavedSessions) {
    start({{"interpreterSaveSessions", false}, {"interpreterRecordAudio", true}});
    // Saved after the start, which turns a stored draft off once.
    ASSERT_TRUE(state->settings().save({{"interpreterShowDraft", "yes"}}));
    draft->adopt({"interpreterShowDraft"});
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    // A switch of the wrong type reads as off.
    EXPECT_FALSE(toggle("s.in.draft")->toggleSwitch()->isOn());
    // No switch offers to hide the teleprompter from screen sharing, which the X11 desktop cannot do.
    EXPECT_EQ(toggle("s.in.hideShare"), nullptr);
    // While sessions are not saved the recording shows off and cannot be changed; its choice is kept.
    SToggle* record = toggle("ws.recordSpeech");
    EXPECT_FALSE(record->toggleSwitch()->isOn());
    // Asked relative to the window, so a disabled parent between the switch and the window counts
    // as well, whatever the state of the window itself.
    EXPECT_FALSE(record->isEnabledTo(window.get()));
    // The switch is disabled, so this must not write: the stored true has to survive although the
    // switch shows off.
    flip("ws.recordSpeech");
    EXPECT_EQ(config()["interpreterRecordAudio"], true);

    flip("ws.saveSessions");
    EXPECT_EQ(config()["interpreterSaveSessions"], true);
    // Looked up again, since the page may have built a new row after the sessions were switched
    // on. It shows on without another write, because the stored choice was kept.
    record = toggle("ws.recordSpeech");
    EXPECT_TRUE(record->toggleSwitch()->isOn());
    EXPECT_TRUE(record->isEnabledTo(window.get()));
    flip("ws.recordSpeech");
    EXPECT_EQ(config()["interpreterRecordAudio"], false);

    // The stored value is the text "yes", which shows as off, so one flip replaces it with a real
    // true.
    flip("s.in.draft");
    EXPECT_EQ(config()["interpreterShowDraft"], true);
}

// A local player that never starts: the sample has nothing left to do once it is handed over.
class RefusingPlayer final : public InterpreterSpeech::Player {
public:
    // Counts in a variable of the test, so the number can be read after the player is gone. That
    // variable has to outlive the players and the service that makes them.
    explicit RefusingPlayer(int& asked) : asked_(asked) {}
    // Returns false without ever calling the completion function, so the caller must not wait for
    // an end of playback.
    bool start(std::vector<float>, std::function<void()>) override {
        ++asked_;
        return false;
    }
    bool playing() const override { return false; }
    void stop() override {}

private:
    int& asked_;
};

TEST_F(SInterpreterTest, TheTempoChosenHereIsTheRateTheVoiceIsAskedForAndAutoAdapts) {
    // The clock, the voices and the player count are locals that the service reaches through
    // references. They have to outlive it, which is why the test releases the service itself at
    // the end and does not leave it to the teardown.
    ManualClock voiceClock;
    SpeechTestVoices voices(voiceClock);
    // The models' factory is replaced in the environment during the start, so that the local voice
    // is built from test models.
    start(with(localSetup, {{"interpreterTtsEnabled", true}, {"interpreterTtsRate", 1.2}}),
          [](AppEnvironment& environment) {
              environment.supertonicModels = [](const std::filesystem::path& dir) {
                  return std::make_unique<SpeechTestVoiceModels>(dir);
              };
          });
    service =
        std::make_unique<InterpreterService>(state->ui(), state->settings(), state->models(), state->records(),
                                             state->shared(), state->links(), std::make_shared<StandInRecorder>());
    InterpreterSpeech& speech = service->speech();
    voices.install(speech);
    int players = 0;
    speech.makePlayer = [&players]() -> std::unique_ptr<InterpreterSpeech::Player> {
        return std::make_unique<RefusingPlayer>(players);
    };
    // No interpreter run is started here, so the speech is told that one is live.
    speech.isLive = [] { return true; };
    state->links().interpreter.assign(service.get());
    // What the voice is asked next: a sentence through the speech queue, as a run hands it over.
    const auto nextRate = [&] {
        voices.forget();
        speech.enqueue(1, "Hello there.", "en");
        runMainUntil(*main, [&] { return !voices.calls().empty(); });
        speech.stop();
        return voices.calls().front().rate;
    };
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    EXPECT_EQ(shown("s.in.tempo"), "1.2×");
    pick("s.in.tempo", "1.5×");
    EXPECT_FALSE(speech.adaptiveTempo());
    // The chosen 1.5 becomes 1.575 in the request, while the config and the dropdown keep 1.5.
    EXPECT_DOUBLE_EQ(nextRate(), 1.5 * 1.05);  // the local voice is driven 5 % above the chosen rate

    pick("s.in.tempo", text("ws.tempoAuto"));
    // Auto has no key of its own: it is stored as a rate of 0.
    EXPECT_EQ(config()["interpreterTtsRate"], 0);
    EXPECT_TRUE(speech.adaptiveTempo());
    EXPECT_EQ(shown("s.in.tempo"), text("ws.tempoAuto"));
    // A long backlog speeds an adaptive voice up; a fixed one would stay at its rate.
    for (int id = 2; id < 8; ++id) speech.enqueue(id, std::string(400, 'a') + ".", "en");
    EXPECT_GT(speech.rateForNext(1000), 1.0);
    speech.stop();
    // The page goes first, then the link to the service, then the service, so nothing is left
    // pointing at an object already gone.
    window.reset();
    state->links().interpreter.assign(nullptr);
    service.reset();
}

TEST_F(SInterpreterTest, TheSampleSpeaksTheShownVoiceInTheShownTargetFromTheQualitysSource) {
    ManualClock voiceClock;
    SpeechTestVoices voices(voiceClock);
    struct Row {
        const char* name;
        nlohmann::json config;
        bool cloudVoice;
        std::string kind, voice, lang;
    };
    // The second row stores a voice that does not exist. The request then carries supertonic:F1,
    // also when the cloud speaks, while the config keeps what was stored.
    const std::vector<Row> rows{
        {"the local voice",
         with(localSetup, {{"interpreterTtsVoice", "supertonic:M3"}, {"interpreterTargetLang", "de"}}), false, "local",
         "supertonic:M3", "de"},
        {"the cloud's voice, a voice no one has",
         with(cloudSetup, {{"interpreterTtsVoice", "supertonic:Q9"}, {"interpreterTargetLang", "fr"}}), true, "cloud",
         "supertonic:F1", "fr"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.config, [](AppEnvironment& environment) {
            environment.supertonicModels = [](const std::filesystem::path& dir) {
                return std::make_unique<SpeechTestVoiceModels>(dir);
            };
        });
        if (row.cloudVoice) withCloudVoice();
        service =
            std::make_unique<InterpreterService>(state->ui(), state->settings(), state->models(), state->records(),
                                                 state->shared(), state->links(), std::make_shared<StandInRecorder>());
        voices.forget();
        // Each pass makes a new service, so the test voices are installed again. The recorder of
        // calls is shared by the passes and was emptied just before.
        voices.install(service->speech());
        int players = 0;
        service->speech().makePlayer = [&players]() -> std::unique_ptr<InterpreterSpeech::Player> {
            return std::make_unique<RefusingPlayer>(players);
        };
        state->links().interpreter.assign(service.get());
        page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                           state->links(), state->account());
        const nlohmann::json stored = config();
        auto buttons = controls<AIconButton>();
        ASSERT_EQ(buttons.size(), 1U);
        EXPECT_EQ(nameOf(buttons[0]).toStdString(), text("ws.hearVoice"));
        QTest::mouseClick(buttons[0], Qt::LeftButton, {}, buttons[0]->rect().center());
        // Waits for the player and not for the voice: once a player has been asked to start, the
        // voice's call has been recorded and the sample has run its whole way.
        runMainUntil(*main, [&] { return players == 1; });
        const auto calls = voices.calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].kind, row.kind);
        EXPECT_EQ(calls[0].voice, row.voice);
        EXPECT_EQ(calls[0].lang, row.lang);
        // Hearing a voice is no choice, so not even the replacement for the unknown voice may be
        // written.
        EXPECT_EQ(config(), stored);
        window.reset();
        state->links().interpreter.assign(nullptr);
        // Released within the pass, since makePlayer holds a reference to this pass's own player
        // count.
        service.reset();
    }

    // Without the interpreter the button does nothing.
    voices.forget();
    start(localSetup);
    page<SInterpreter>(state->ui(), state->shared(), state->settings(), state->models(), state->workspace(),
                       state->links(), state->account());
    auto buttons = controls<AIconButton>();
    ASSERT_EQ(buttons.size(), 1U);
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, buttons[0]->rect().center());
    // Work that the click may have queued is run before the check, so a late request would still
    // be noticed.
    main->drain();
    EXPECT_TRUE(voices.calls().empty());
}

}  // namespace
}  // namespace tolvex::test
