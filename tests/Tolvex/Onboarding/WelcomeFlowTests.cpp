// The welcome flow without a window: its steps, the choice it writes, the languages and the rows' statuses, over a
// real state and settings file.
#include <gtest/gtest.h>

#include "Onboarding/WelcomeFlow.hpp"
#include "PageKit/SModelLine.hpp"
#include "State/ModelJobs.hpp"
#include "Tolvex/Onboarding/WelcomeFlowFixture.hpp"

namespace tolvex {
namespace {

using test::Keys;
using S = WelcomeStep;

// The flow is handed *downloads, and the jobs are built on state->models(). Members are destroyed
// in reverse order, so the flow goes before the jobs. Keep the two declarations in this order.
class WelcomeFlowTest : public test::WelcomeFlowFixture {
protected:
    // A flow at `step` that has started what the step starts, as its window does when it opens.
    WelcomeFlow& begin(std::optional<WelcomeMode> mode, WelcomeStep step) {
        makeState();
        // The old flow has to go first: the next assignment destroys the jobs it was given by
        // reference.
        flow.reset();
        downloads = std::make_unique<ModelJobs>(state->models());
        flow = std::make_unique<WelcomeFlow>(
            state->ui(), state->settings(), state->models(), state->workspace(), state->links(), mode, step,
            [this](const Keys& keys) {
                // The keys go to `finished` and a mark goes to the shared `order` list. Together
                // they show what was saved and when it was saved relative to opening settings or
                // the main window.
                finished.push_back(keys);
                order.push_back("finished");
            },
            [this](const Keys& keys) { savedOnTheWay.push_back(keys); }, *downloads);
        // Connected before stepShown(), so a change signalled while the step starts is counted
        // too.
        QObject::connect(flow.get(), &WelcomeFlow::changed, [this] { ++changes; });
        flow->stepShown();
        settle();
        return *flow;
    }

    std::unique_ptr<ModelJobs> downloads;
    std::unique_ptr<WelcomeFlow> flow;
    std::vector<Keys> finished;
    std::vector<Keys> savedOnTheWay;
    int changes = 0;
};

// The step, the number of changed signals and the choice are checked together, so a refused move
// must be silent as well as ineffective.
TEST_F(WelcomeFlowTest, TheStepsGoOnAndBackOneAtATimeAndTheFirstWaitsForAMode) {
    everythingInstalled();
    auto& flow = begin(std::nullopt, S::mode);
    flow.goOn();
    EXPECT_EQ(flow.step(), S::mode) << "no mode is chosen yet";
    flow.back();
    EXPECT_EQ(flow.step(), S::mode) << "the first step has nothing before it";
    // Neither refused move signalled a change, so the count starts clean for the sums below.
    EXPECT_EQ(changes, 0);
    flow.choose(WelcomeMode::online);
    EXPECT_EQ(flow.step(), S::mode);
    EXPECT_EQ(changes, 1);

    std::vector<WelcomeStep> visited;
    // Three moves on reach the last step, three back return to the first, and one more on shows
    // that the mode chosen earlier still opens the way.
    const std::vector<void (WelcomeFlow::*)()> moves{&WelcomeFlow::goOn, &WelcomeFlow::goOn, &WelcomeFlow::goOn,
                                                     &WelcomeFlow::back, &WelcomeFlow::back, &WelcomeFlow::back,
                                                     &WelcomeFlow::goOn};
    for (const auto move : moves) {
        (flow.*move)();
        visited.push_back(flow.step());
    }
    EXPECT_EQ(visited,
              (std::vector{S::languages, S::models, S::finish, S::models, S::languages, S::mode, S::languages}));
    // One signal came from choose() and one from each of the seven moves, so the count is 8. A
    // move that signalled twice would fail here.
    EXPECT_EQ(changes, 1 + static_cast<int>(moves.size()));
    EXPECT_EQ(flow.choice().mode, WelcomeMode::online) << "moving undoes nothing";
    EXPECT_TRUE(finished.empty());
}

TEST_F(WelcomeFlowTest, SkipStopsTheMeasurementAndGoesToTheLastStep) {
    everythingInstalled();
    // A local model in use holds the run back, so that it is still queued when Skip comes.
    state->models().diagnostics().inUseForTesting = [] { return true; };
    auto& flow = begin(WelcomeMode::local, S::models);
    // The models step asks for the measurement as it comes on screen.
    EXPECT_EQ(state->models().diagnostics().afterDownloads(), ModelDiagnostics::AfterDownloads::waiting);
    // Starts as true so that only a callback carrying false can change it. The last check
    // therefore proves both that the callback ran and that it reported an unfinished run.
    bool measured = true;
    auto& diagnostics = state->models().diagnostics();
    diagnostics.measure(diagnostics.targets({SModelLine::model(state->ui(), state->models(), state->settings(),
                                                               ModelEngine::translation)}),
                        [&](bool done) { measured = done; });
    EXPECT_TRUE(diagnostics.busy());
    flow.skip();
    EXPECT_EQ(flow.step(), S::finish);
    // The run need not have ended when skip() returns, so events are pumped until busy() clears
    // before the result is read.
    EXPECT_TRUE(pump([&] { return !state->models().diagnostics().busy(); }));
    EXPECT_FALSE(measured);
}

// Each case starts from an empty settings file and ends the flow through Sign in or through goOn()
// at the last step. The keys handed over, the order of events and the saved file must then agree.
// Without a mode the flow still finishes, with an empty key set.
TEST_F(WelcomeFlowTest, TheEndOfTheFlowWritesTheChosenModesSettingsThenOpensTheMainWindow) {
    struct Case {
        std::optional<WelcomeMode> mode;
        bool signIn;
        Keys keys;
        std::optional<std::string> interpreter;  // none: left as it was
    };
    // Online lists the cloud preset and dictation's recogniser but no localLlmModel. Hybrid lists
    // the local model and leaves dictation's recogniser out, and local sets both the model and the
    // recogniser.
    for (const auto& c :
         {Case{WelcomeMode::local,
               false,
               {"welcomeDone", "interpreterProvider", "interpreterAsrProvider", "interpreterTtsProvider",
                "localLlmModel", "apiProvider", "assistProvider", "dictationProvider", "dictationAsrProvider"},
               "local"},
          Case{WelcomeMode::online,
               true,
               {"welcomeDone", "interpreterProvider", "interpreterAsrProvider", "interpreterTtsProvider",
                "dictationAsrProvider", "dictationEnabled", "apiProvider", "activeCloudPreset", "assistProvider",
                "dictationProvider"},
               "cloud:tolvex"},
          Case{WelcomeMode::hybrid,
               true,
               {"welcomeDone", "localLlmModel", "apiProvider", "assistProvider", "dictationProvider",
                "interpreterProvider", "interpreterAsrProvider", "interpreterTtsProvider"},
               "local"},
          Case{std::nullopt, false, {}, std::nullopt}}) {
        SCOPED_TRACE(c.mode ? std::string(rawValue(*c.mode)) : "none");
        // Torn down from the user to the used: the flow, then the jobs, then the state. The state
        // goes before the file is rewritten, so the next one starts from the empty settings.
        flow.reset();
        downloads.reset();
        state.reset();
        writeConfig(nlohmann::json::object());
        finished.clear();
        order.clear();
        everythingInstalled();
        // From here the name means this reference and hides the fixture's pointer, which the reset
        // at the top of the loop still meant.
        auto& flow = begin(c.mode, S::finish);
        // A missing key reads as JSON null here and in the check below, so "left as it was" also
        // covers a setting that was never there.
        const auto providerBefore = config().value("interpreterProvider", nlohmann::json());
        std::vector<std::string> opened;
        flow.openSettings = [&](SettingsSection section, const std::optional<std::string>&) {
            opened.push_back(section == SettingsSection::account ? "account" : "other");
            order.push_back("openSettings");
        };
        if (c.signIn)
            flow.signIn();
        else
            flow.goOn();
        EXPECT_EQ(finished, std::vector<Keys>{c.keys});
        EXPECT_EQ(opened, c.signIn ? std::vector<std::string>{"account"} : std::vector<std::string>{});
        // The settings are handed over before any window opens, and the main window comes last,
        // after the account section if Sign in was used.
        EXPECT_EQ(order, c.signIn ? (std::vector<std::string>{"finished", "openSettings", "mainWindow"})
                                  : (std::vector<std::string>{"finished", "mainWindow"}));
        const auto saved = config();
        EXPECT_EQ(saved.contains("welcomeDone"), c.mode.has_value());
        EXPECT_EQ(saved.value("interpreterProvider", nlohmann::json()),
                  c.interpreter ? nlohmann::json(*c.interpreter) : providerBefore);
        if (c.keys.contains("localLlmModel")) {
            EXPECT_EQ(saved["localLlmModel"], modelId);
        }
    }
}

// The begin() call checks what a flow built with a mode wants, and the loop checks the same after
// choose(), so both ways of setting a mode must agree.
TEST_F(WelcomeFlowTest, AModeBringsTheRecogniserUnlessOnlineAndAlwaysTheVoice) {
    auto& flow = begin(WelcomeMode::online, S::mode);
    EXPECT_FALSE(flow.choice().wantWhisper);
    EXPECT_TRUE(flow.choice().wantVoice);
    // The local model stays in the wanted set even online; whether it is used follows from
    // runsLocally().
    EXPECT_EQ(flow.choice().wantLocal, Keys{modelId});
    for (const auto mode : welcomeModes) {
        SCOPED_TRACE(std::string(rawValue(mode)));
        flow.choose(mode);
        EXPECT_EQ(flow.choice().mode, mode);
        EXPECT_EQ(flow.choice().wantWhisper, mode != WelcomeMode::online);
        EXPECT_EQ(flow.choice().runsLocally(), mode != WelcomeMode::online);
        EXPECT_TRUE(flow.choice().wantVoice);
    }
}

TEST_F(WelcomeFlowTest, TheSpokenLanguagesAndTheTargetAreWrittenToTheSettings) {
    // "auto" stands for no chosen language, so spoken() starts empty.
    writeConfig({{"dictationLanguage", "auto"}, {"dictationExtraLanguages", nlohmann::json::array()}});
    everythingInstalled();
    auto& languages = begin(WelcomeMode::local, S::languages).languages();
    EXPECT_TRUE(languages.spoken().empty());
    // The first language added replaces "auto" as the main one. Later ones join the extras in the
    // order they were added.
    languages.addSpoken("de");
    languages.addSpoken("fr");
    languages.addSpoken("es");
    EXPECT_EQ(config()["dictationLanguage"], "de");
    EXPECT_EQ(config()["dictationExtraLanguages"], nlohmann::json::array({"fr", "es"}));
    EXPECT_EQ(languages.spoken(), (std::vector<std::string>{"de", "fr", "es"}));
    // Removing the main language promotes the first extra: from de with fr and es, fr becomes the
    // main one and es stays as the only extra.
    languages.removeSpoken("de", languages.mainLanguage(), languages.extraLanguages());
    EXPECT_EQ(config()["dictationLanguage"], "fr");
    EXPECT_EQ(config()["dictationExtraLanguages"], nlohmann::json::array({"es"}));
    languages.setTarget("ja");
    EXPECT_EQ(config()["targetLanguage"], "ja");
    EXPECT_EQ(languages.target(), "ja");
    // Picking an entry of the add menu adds its language.
    const auto entries = languages.addMenuEntries();
    ASSERT_FALSE(entries.empty());
    entries.front().action();
    // fr and es were left after the removal, and the picked entry makes three.
    EXPECT_EQ(languages.spoken().size(), 3U);
}

TEST_F(WelcomeFlowTest, TheRowsFollowTheModelsStatuses) {
    everythingInstalled();
    const auto& t = state->ui().t();
    // Kept as a reference on purpose: the statuses set further down must show through the same
    // object without a new flow.
    const auto& statuses = begin(WelcomeMode::local, S::languages).statuses();
    using E = ModelEngine;
    for (const auto engine : {E::recognition, E::translation, E::voice}) {
        EXPECT_EQ(statuses.need(engine), WelcomeNeed::ready);
        EXPECT_FALSE(statuses.needNote(engine));
    }
    EXPECT_TRUE(statuses.waitingNotes().empty());

    WhisperModelStatus whisper;
    whisper.downloading = true;
    whisper.received = 260;
    whisper.total = 1000;
    whisper.phase = DownloadPhase::receiving;
    state->models().whisperStatus.set(whisper);
    SupertonicStatus voice;
    voice.error = "The server answered with an error (HTTP 500).";
    state->models().supertonicStatus.set(voice);
    // An empty map leaves the translation model with no status at all, which is a different case
    // from a status that says nothing is installed.
    state->models().localStatus.set({});
    EXPECT_EQ(statuses.rowStatus(E::recognition),
              (WelcomeRowStatus{false, true, 260, 1000, std::nullopt, DownloadPhase::receiving, std::nullopt}));
    EXPECT_EQ(statuses.rowStatus(E::voice).error, voice.error);
    // A local model without a status yet is queued with the size its download brings.
    EXPECT_EQ(statuses.rowStatus(E::translation),
              (WelcomeRowStatus{false, false, 0, static_cast<std::int64_t>(modelBytes.size()), std::nullopt}));
    EXPECT_EQ(statuses.need(E::recognition), WelcomeNeed::coming);
    EXPECT_EQ(statuses.need(E::translation), WelcomeNeed::coming);
    EXPECT_EQ(statuses.need(E::voice), WelcomeNeed::failed);
    // The notes keep the order recognition, translation, voice. A model that is downloading or
    // queued gets a "waits for" note, and a failed one gets a "needs" note.
    EXPECT_EQ(statuses.waitingNotes(),
              (std::vector<std::string>{t("welcome.waitsFor.recognition"), t("welcome.waitsFor.translation"),
                                        t("welcome.needs.voice")}));
    // Nothing will measure a model whose download failed; one on its way waits.
    EXPECT_EQ(statuses.speedStatus(E::voice).form, WelcomeSpeedStatus::Form::unmeasured);
    EXPECT_EQ(statuses.speedStatus(E::voice).text, t("welcome.notMeasured"));
    EXPECT_EQ(statuses.speedStatus(E::recognition).form, WelcomeSpeedStatus::Form::waiting);
    EXPECT_EQ(statuses.speedStatus(E::recognition).kind, WelcomeSpeedStatus::Kind::neutral);
}

}  // namespace
}  // namespace tolvex
