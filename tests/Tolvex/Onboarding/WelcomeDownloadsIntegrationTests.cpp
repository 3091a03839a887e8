/*
 * Runs the welcome window against a local file server that hands out small model files, and checks
 * what gets installed, what the rows say and which settings are written. The tests click named
 * buttons and then pump the main queue and Qt's events until the statuses show the awaited state,
 * because downloads report back later. The server's scripts decide how a download goes: whole,
 * refused, damaged or held at a gate. A second fixture starts the whole shell several times over
 * one data folder, to check when the window comes up by itself.
 */
#include <QAbstractButton>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SelfCheck/WelcomeSnapshots.hpp"
#include "Tolvex/Onboarding/WelcomeFixture.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"

namespace tolvex {
namespace {

using test::FileReply;
using test::Keys;

class WelcomeFetches : public test::WelcomeFixture {
protected:
    // Asks the model stores as well as the statuses that the rows follow, so a wait on this ends
    // only when both agree. The voice is not part of it; a test that needs the voice waits for it
    // separately.
    bool installed() {
        return state->models().whisperModels().isInstalled() && state->models().localModels().isInstalled(modelId) &&
               state->models().whisperStatus().installed && state->models().localStatus().at(modelId).installed;
    }
    // The state's widget name does not contain the engine, so it is looked up inside that engine's
    // row.
    std::string rowState(ModelEngine engine) {
        return shown("welcome.download.state", find("welcome.download." + std::string(rawValue(engine))));
    }
};

TEST_F(WelcomeFetches, LocalDownloadsTheRecogniserAndTheChosenModelAndSwitchesDictationOn) {
    serveAll();
    open(std::nullopt, WelcomeStep::mode, false);
    ASSERT_TRUE(click("welcome.mode.local"));
    ASSERT_TRUE(click("welcome.continue"));
    // The languages step starts its downloads as it appears, and marks the chosen model at once.
    EXPECT_EQ(config()["localLlmModel"], modelId);
    // Dictation is switched on as a consequence of the recogniser's arrival, so its save is waited
    // for along with the files.
    ASSERT_TRUE(pump([&] { return installed() && !settingsSaved.empty(); }));
    // The chosen model is already in the config by now, yet its key is not reported here: this
    // list holds only what the settings' own onSaved announces.
    EXPECT_EQ(settingsSaved, std::vector<Keys>{Keys{"dictationEnabled"}});
    EXPECT_EQ(config()["dictationEnabled"], true);
    EXPECT_EQ(rowState(ModelEngine::recognition), state->ui().t()("s.ready"));
    EXPECT_EQ(rowState(ModelEngine::translation), state->ui().t()("s.ready"));
    ASSERT_TRUE(pump([&] { return state->models().supertonicStatus().installed; }));
    EXPECT_EQ(rowState(ModelEngine::voice), state->ui().t()("s.ready"));
    EXPECT_EQ(test::readFile(state->models().supertonicModels().dir() / "onnx/voice.onnx"), voiceBytes);

    // The first click leads from the languages to the models, the second to the finish step, which
    // has the button that opens the app.
    ASSERT_TRUE(click("welcome.continue"));
    ASSERT_TRUE(click("welcome.continue"));
    ASSERT_TRUE(click("welcome.openApp"));
    // One closing with one set of keys, so their order here does not matter. It includes
    // localLlmModel, written back at the languages step, but not dictationEnabled, which went
    // through onSaved.
    EXPECT_EQ(closedWith, (std::vector<Keys>{{"welcomeDone", "interpreterProvider", "interpreterAsrProvider",
                                              "interpreterTtsProvider", "localLlmModel", "apiProvider",
                                              "assistProvider", "dictationProvider", "dictationAsrProvider"}}));
    EXPECT_EQ(config()["interpreterProvider"], "local");
    EXPECT_EQ(config()["apiProvider"], "local");
}

TEST_F(WelcomeFetches, AFailedDownloadShowsItsErrorAndContinueStartsItAgain) {
    serveAll();
    // A status the download does not retry, so that the failure shows at once.
    server.serve(whisperPath, whisperBytes, {}, FileReply::error(404));
    std::string damaged = modelBytes;
    // Flipping one bit keeps the size at 5000 bytes, so the transfer itself completes and only the
    // digest can tell that the file is wrong.
    damaged[10] ^= 1;
    server.serve(modelPath, damaged);
    open(WelcomeMode::local, WelcomeStep::languages);
    // The model's status is looked up with find because the map may have no entry for it yet. The
    // wait includes the voice's success, since the pending set checked below depends on it.
    ASSERT_TRUE(pump([&] {
        const auto local = state->models().localStatus().find(modelId);
        return state->models().whisperStatus().error && local != state->models().localStatus().end() &&
               local->second.error && !local->second.downloading && state->models().supertonicStatus().installed;
    }));
    EXPECT_EQ(rowState(ModelEngine::recognition), state->ui().t()("download.failed.http", {{"status", "404"}}));
    EXPECT_EQ(rowState(ModelEngine::translation), state->ui().t()("download.failed.damaged"));
    EXPECT_TRUE(settingsSaved.empty());
    EXPECT_FALSE(config().contains("dictationEnabled"));
    EXPECT_EQ(flow().fetch().pending(), (WelcomePending{true, false, {modelId}}));  // the voice came

    // The good files are in place before the click, because the click itself sends the new
    // requests.
    server.serve(whisperPath, whisperBytes);
    server.serve(modelPath, modelBytes);
    ASSERT_TRUE(click("welcome.continue"));
    // Failed downloads do not hold the user back: the flow moves on while they run again.
    EXPECT_EQ(flow().step(), WelcomeStep::models);
    ASSERT_TRUE(pump([&] { return installed() && !settingsSaved.empty(); }));
    EXPECT_FALSE(state->models().whisperStatus().error);
}

TEST_F(WelcomeFetches, ARowsRetryStartsOnlyItsOwnDownloadAgain) {
    serveAll();
    server.serve(whisperPath, whisperBytes, {}, FileReply::error(404));
    server.serve(modelPath, modelBytes, {}, FileReply::error(404));
    open(WelcomeMode::local, WelcomeStep::languages);
    const auto failed = [&] {
        const auto local = state->models().localStatus().find(modelId);
        return state->models().whisperStatus().error && local != state->models().localStatus().end() &&
               local->second.error && !local->second.downloading;
    };
    ASSERT_TRUE(pump(failed));
    const auto modelRequests = [&] {
        return std::ranges::count_if(server.requests(), [&](const auto& request) { return request.path == modelPath; });
    };
    // Counted only after both downloads have failed, so no request of the first attempt can still
    // be added to the number.
    const auto asked = modelRequests();

    // Both files are available now, so if the retry asked for the model too, it would come and
    // clear the error checked at the end.
    server.serve(whisperPath, whisperBytes);
    server.serve(modelPath, modelBytes);
    auto* retry = find<QAbstractButton>("welcome.retry", find("welcome.download.recognition"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    // installed() would not do here, as it also wants the language model, which stays failed in
    // this test.
    ASSERT_TRUE(pump([&] { return state->models().whisperStatus().installed && !settingsSaved.empty(); }));
    EXPECT_EQ(config()["dictationEnabled"], true);
    EXPECT_EQ(modelRequests(), asked);
    EXPECT_TRUE(state->models().localStatus().at(modelId).error);
}

TEST_F(WelcomeFetches, TheCloudStopsTheLocalDownloadsAndKeepsWhatTheyHave) {
    auto gate = server.gate();
    // The recogniser stops after 1000 of its 3000 bytes and the model after 2000 of 5000. Nothing
    // opens the gate in this test, so neither download can complete before the mode changes.
    serveAll({FileReply::held(1000, gate)}, {FileReply::held(2000, gate)});
    open(std::nullopt, WelcomeStep::mode, false);
    ASSERT_TRUE(click("welcome.mode.local"));
    ASSERT_TRUE(click("welcome.continue"));
    // Gives the size of the unfinished file beside the final path, and zero while there is none.
    const auto partOf = [](const std::filesystem::path& file) { return fileSizeOrZero(partialPath(file)); };
    const auto whisperPart = state->models().whisperModels().dir() / "ggml-test.bin";
    const auto modelPart = state->models().localModels().baseDir() / "model.gguf";
    ASSERT_TRUE(pump([&] { return partOf(whisperPart) == 1000 && partOf(modelPart) == 2000; }));

    ASSERT_TRUE(click("welcome.back"));
    ASSERT_TRUE(click("welcome.mode.online"));
    // A download that failed would end this wait as well, which is why the absence of errors is
    // checked right after it.
    ASSERT_TRUE(pump([&] {
        const auto local = state->models().localStatus().find(modelId);
        return !state->models().whisperStatus().downloading && local != state->models().localStatus().end() &&
               !local->second.downloading;
    }));
    EXPECT_FALSE(state->models().whisperStatus().error);
    EXPECT_FALSE(state->models().localStatus().at(modelId).error);
    // The sizes are the same as before the stop, so the bytes already fetched were neither deleted
    // nor added to.
    EXPECT_EQ(partOf(whisperPart), 1000);
    EXPECT_EQ(partOf(modelPart), 2000);
    EXPECT_FALSE(state->models().whisperModels().isInstalled());
}

TEST_F(WelcomeFetches, ClosingTheWindowMidDownloadCancelsNothing) {
    auto gate = server.gate();
    serveAll({FileReply::held(1000, gate)});
    open(WelcomeMode::local, WelcomeStep::languages);
    // The recogniser's two files, the language model and the voice.
    ASSERT_TRUE(pump([&] { return state->models().whisperStatus().downloading && server.requests().size() == 4; }));
    // Closed only once all four requests are out, so the downloads are truly under way when the
    // window goes.
    controller->window()->close();
    settle();
    EXPECT_EQ(controller->window(), nullptr);
    // Opened after the window is gone, so the recogniser's arrival and the switching on of
    // dictation have to happen without it.
    gate->open();
    ASSERT_TRUE(pump([&] { return installed() && !settingsSaved.empty(); }));
    EXPECT_EQ(config()["dictationEnabled"], true);
}

// Reads the whole file in binary mode, so that a comparison sees each byte as stored. A file that
// cannot be opened gives an empty string.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST_F(WelcomeFetches, TheSnapshotPlanFollowsTheExactModeName) {
    using WelcomeSnapshots::Shot;
    // Upper and lower case count: "Local" is no mode name, so it gets the same plan as no name at
    // all, a single picture of the first step without a mode.
    EXPECT_EQ(WelcomeSnapshots::plan("Local"),
              (std::vector<Shot>{{std::nullopt, WelcomeStep::mode, "welcome-none-mode.png"}}));
    EXPECT_EQ(WelcomeSnapshots::plan(""), WelcomeSnapshots::plan("Local"));
    EXPECT_EQ(WelcomeSnapshots::plan("hybrid"),
              (std::vector<Shot>{{WelcomeMode::hybrid, WelcomeStep::mode, "welcome-hybrid-mode.png"},
                                 {WelcomeMode::hybrid, WelcomeStep::languages, "welcome-hybrid-languages.png"},
                                 {WelcomeMode::hybrid, WelcomeStep::models, "welcome-hybrid-models.png"},
                                 {WelcomeMode::hybrid, WelcomeStep::finish, "welcome-hybrid-finish.png"}}));
}

TEST_F(WelcomeFetches, ASnapshotRunPicturesEveryStepAndLeavesTheStoredStateAlone) {
    serveAll();
    switches({{"TOLVEX_SNAPSHOT", dir.path().string()}});
    writeConfig({{"uiSkin", "aurora"}});
    std::ofstream(dir / "device-speed.json") << "[]";
    // Taken before start(), so a write made while the state is being built would show up as a
    // difference too.
    const auto configBefore = contents(support() / "config.json");
    start();
    const auto folder = dir / "pictures";
    bool done = false;
    // The run goes on after this call returns and reports its end through the callback, so the
    // events must be pumped until then.
    WelcomeSnapshots::run(
        *controller, folder.string(), "local", [&] { done = true; }, std::chrono::milliseconds(20));
    ASSERT_TRUE(pump([&] { return done; }));
    for (const auto* step : {"mode", "languages", "models", "finish"}) {
        const QImage picture(
            QString::fromStdString((folder / ("welcome-local-" + std::string(step) + ".png")).string()));
        EXPECT_EQ(picture.width(), 1200) << step;
        EXPECT_GE(picture.height(), 780) << step;
    }
    // Gives work still queued by the run a chance to write before the files are compared.
    settle();
    EXPECT_EQ(contents(support() / "config.json"), configBefore);
    EXPECT_EQ(contents(dir / "device-speed.json"), "[]");
    // The files were on offer from the start, so an empty list means that the pictured languages
    // step asked for none of them.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(state->models().diagnostics().afterDownloads());
}

class WelcomeAtStart : public test::ShellFixture {
protected:
    // Starts a new shell with the real window maker in place of the fake launch's. The queue is
    // drained again after Qt's events, because handling them can queue more work. A shell from an
    // earlier start should be reset first.
    void launchWithWelcome() {
        auto launch = fakeLaunch();
        launch.makeWelcomeWindow = AppLaunch::liveMakeWelcomeWindow;
        shell = std::make_unique<test::RecordingShell>(std::move(launch), steps);
        shell->startUp();
        main->drain();
        QCoreApplication::processEvents();
        main->drain();
    }
};

// A window closed before the end comes back at the next start; once the flow reached its end, no start shows it.
TEST_F(WelcomeAtStart, ANewDataFolderShowsTheWindowUntilTheFlowReachesItsEnd) {
    // The first round is a start on a new data folder, the second a start after the window was
    // closed without finishing.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        launchWithWelcome();
        auto* welcome = shell->welcomeWindow();
        ASSERT_NE(welcome->window(), nullptr);
        EXPECT_TRUE(welcome->window()->isVisible());
        ASSERT_NE(welcome->view(), nullptr);
        EXPECT_EQ(welcome->view()->flow().step(), WelcomeStep::mode);
        welcome->window()->close();
        main->drain();
        EXPECT_FALSE(config().contains("welcomeDone")) << config().dump();
        // Ends this start completely, so the next one knows only what was stored in the data
        // folder.
        shell.reset();
    }

    launchWithWelcome();
    auto* welcome = shell->welcomeWindow();
    // The window that came up by itself is closed, then the same controller opens another directly
    // at the finish step, which spares the walk through the steps before it.
    welcome->window()->close();
    welcome->show(std::nullopt, WelcomeStep::finish, true);
    auto* open = welcome->window()->findChild<QAbstractButton*>("welcome.openApp");
    ASSERT_NE(open, nullptr);
    open->click();
    main->drain();
    EXPECT_EQ(welcome->window(), nullptr);
    EXPECT_EQ(config()["welcomeDone"], true);

    shell.reset();
    launchWithWelcome();
    // The controller still exists at this start; it just has no window.
    EXPECT_EQ(shell->welcomeWindow()->window(), nullptr);
}

// The first start's window does not wait for the launch pause; the dictation's warm-up does.
TEST_F(WelcomeAtStart, TheWindowIsOnScreenBeforeTheLaunchPauseEnds) {
    auto launch = fakeLaunch();
    launch.makeWelcomeWindow = AppLaunch::liveMakeWelcomeWindow;
    // An hour cannot pass within the test, so whatever is on screen came before the pause ended.
    launch.launchPause = std::chrono::hours(1);
    shell = std::make_unique<test::RecordingShell>(std::move(launch), steps);
    // Neither the queue nor Qt's events are run before the checks, so the window has to be made
    // and shown within startUp itself.
    shell->startUp();
    ASSERT_NE(shell->welcomeWindow()->window(), nullptr);
    EXPECT_TRUE(shell->welcomeWindow()->window()->isVisible());
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "warmUpDictation"), 0);
}

}  // namespace
}  // namespace tolvex
