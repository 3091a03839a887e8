// The welcome flow's downloads without a window, from a local file server: their start, progress, failure and
// stop as the rows' statuses show them.
#include <gtest/gtest.h>

#include <algorithm>

#include "Onboarding/WelcomeFlow.hpp"
#include "State/ModelJobs.hpp"
#include "Tolvex/Onboarding/WelcomeFlowFixture.hpp"

namespace tolvex {
namespace {

using test::FileReply;
using test::Keys;

// Builds the flow directly and plays the window's part towards it: a test starts with begin(),
// changes the mode or retries through the flow, and reads the outcome from the same row statuses.
// Keys reported by the flow and keys saved by the settings land in separate lists, savedOnTheWay
// and settingsSaved.
class WelcomeFlowFetches : public test::WelcomeFlowFixture {
protected:
    // A flow of `mode` at the languages step, which starts the pending downloads as it comes on screen.
    WelcomeFlow& begin(WelcomeMode mode) {
        makeState();
        downloads = std::make_unique<ModelJobs>(state->models());
        flow = std::make_unique<WelcomeFlow>(
            state->ui(), state->settings(), state->models(), state->workspace(), state->links(), mode,
            WelcomeStep::languages, [](const Keys&) {}, [this](const Keys& keys) { savedOnTheWay.push_back(keys); },
            *downloads);
        // With no window to report the step as shown, the fixture does it; the downloads start
        // from this call, so the flow's callbacks must be in place by then.
        flow->stepShown();
        return *flow;
    }

    // Asks the flow anew at each call, so it can be used inside a pump condition.
    WelcomeRowStatus row(ModelEngine engine) const { return flow->statuses().rowStatus(engine); }

    // Declared before the flow, which is built on it, so that it is destroyed after it. Both go
    // before the base fixture's state.
    std::unique_ptr<ModelJobs> downloads;
    std::unique_ptr<WelcomeFlow> flow;
    std::vector<Keys> savedOnTheWay;
};

TEST_F(WelcomeFlowFetches, TheLanguagesStepStartsThePendingDownloadsAndTheRowsFollowThem) {
    // Holding the recogniser at 1000 of 3000 bytes keeps it in the middle of its download for as
    // long as the checks need.
    auto gate = server.gate();
    serveAll({FileReply::held(1000, gate)});
    auto& flow = begin(WelcomeMode::local);
    // The chosen model is marked at once, before its download ends.
    EXPECT_EQ(savedOnTheWay, std::vector<Keys>{Keys{"localLlmModel"}});
    EXPECT_EQ(config()["localLlmModel"], modelId);
    const auto part = partialPath(state->models().whisperModels().dir() / "ggml-test.bin");
    // The status can say downloading before any bytes have arrived, so the size of the partial
    // file is awaited too.
    ASSERT_TRUE(pump([&] { return row(ModelEngine::recognition).downloading && fileSizeOrZero(part) == 1000; }));
    EXPECT_FALSE(row(ModelEngine::recognition).installed);
    EXPECT_EQ(flow.statuses().need(ModelEngine::recognition), WelcomeNeed::coming);
    EXPECT_EQ(flow.statuses().needNote(ModelEngine::recognition), state->ui().t()("welcome.waitsFor.recognition"));
    // The other models' downloads start beside it, a loaded machine may take a moment for them.
    EXPECT_TRUE(pump([&] { return !flow.fetch().pending().any(); })) << "what is on its way is not pending";

    gate->open();
    ASSERT_TRUE(pump([&] {
        return row(ModelEngine::recognition).installed && row(ModelEngine::translation).installed &&
               row(ModelEngine::voice).installed && !settingsSaved.empty();
    }));
    // Once everything is there, the note that the recogniser is awaited must be gone as well.
    EXPECT_TRUE(flow.statuses().waitingNotes().empty());
    // The recogniser's arrival turns dictation on.
    EXPECT_EQ(settingsSaved, std::vector<Keys>{Keys{"dictationEnabled"}});
    EXPECT_EQ(config()["dictationEnabled"], true);
}

TEST_F(WelcomeFlowFetches, AFailedDownloadIsPendingAgainAndItsRetryStartsOnlyIt) {
    serveAll();
    server.serve(whisperPath, whisperBytes, {}, FileReply::error(404));
    server.serve(modelPath, modelBytes, {}, FileReply::error(404));
    auto& flow = begin(WelcomeMode::local);
    // The voice is waited for too, because the exact pending set below leaves it out only once it
    // no longer needs a download.
    ASSERT_TRUE(pump([&] {
        return row(ModelEngine::recognition).error && row(ModelEngine::translation).error &&
               !row(ModelEngine::translation).downloading && row(ModelEngine::voice).installed;
    }));
    EXPECT_EQ(flow.statuses().need(ModelEngine::recognition), WelcomeNeed::failed);
    EXPECT_EQ(flow.statuses().needNote(ModelEngine::translation), state->ui().t()("welcome.needs.translation"));
    // The first value stands for the recogniser and the list holds model ids, so both failed
    // downloads are pending and the voice is not.
    EXPECT_EQ(flow.fetch().pending(), (WelcomePending{true, false, {modelId}}));
    const auto modelRequests = [&] {
        return std::ranges::count_if(server.requests(), [&](const auto& request) { return request.path == modelPath; });
    };
    const auto asked = modelRequests();

    server.serve(whisperPath, whisperBytes);
    // The model's script has used up its single 404, so a second request would bring the file. The
    // unchanged count and its id still being pending show that none was sent.
    flow.fetch().retryDownload(ModelEngine::recognition);
    ASSERT_TRUE(pump([&] { return row(ModelEngine::recognition).installed; }));
    EXPECT_FALSE(row(ModelEngine::recognition).error);
    EXPECT_EQ(modelRequests(), asked);
    EXPECT_EQ(flow.fetch().pending(), (WelcomePending{false, false, {modelId}}));
}

TEST_F(WelcomeFlowFetches, ChoosingTheCloudStopsTheLocalDownloadsWithoutAnErrorAndKeepsWhatTheyHave) {
    // The gate stays shut to the end, so the downloads can stop only because of the choice, not by
    // completing.
    auto gate = server.gate();
    serveAll({FileReply::held(1000, gate)}, {FileReply::held(2000, gate)});
    auto& flow = begin(WelcomeMode::local);
    const auto whisperPart = partialPath(state->models().whisperModels().dir() / "ggml-test.bin");
    const auto modelPart = partialPath(state->models().localModels().baseDir() / "model.gguf");
    ASSERT_TRUE(pump([&] { return fileSizeOrZero(whisperPart) == 1000 && fileSizeOrZero(modelPart) == 2000; }));
    flow.choose(WelcomeMode::online);
    // The stop shows in the statuses only after the queue has run, so it is pumped for rather than
    // checked at once.
    ASSERT_TRUE(
        pump([&] { return !row(ModelEngine::recognition).downloading && !row(ModelEngine::translation).downloading; }));
    // A stop by choice must look different from a failure: the row is neither installed nor in
    // error, so it does not present the user's own decision as a problem.
    for (const auto engine : {ModelEngine::recognition, ModelEngine::translation}) {
        SCOPED_TRACE(std::string(rawValue(engine)));
        const auto stopped = row(engine);
        EXPECT_FALSE(stopped.installed);
        EXPECT_FALSE(stopped.error);
    }
    // What they had stays for a later mode.
    EXPECT_EQ(fileSizeOrZero(whisperPart), 1000);
    EXPECT_EQ(fileSizeOrZero(modelPart), 2000);
    // Of the three engines only the voice is still downloaded to this computer in the online mode.
    EXPECT_EQ(flow.statuses().downloadEngines(), std::vector<ModelEngine>{ModelEngine::voice});
    EXPECT_FALSE(flow.fetch().pending().whisper) << "online needs no recogniser";
}

}  // namespace
}  // namespace tolvex
