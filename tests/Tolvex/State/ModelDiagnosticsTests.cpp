/*
 * Drives ModelDiagnostics with scripted runs, a manual clock and a main queue drained by the test,
 * so no model server is needed and the measured durations are exact. A request goes in through
 * `measure`, each target is opened through `openForTesting`, its units advance the clock, and the
 * time they took becomes a figure in the speed store. Answers and progress arrive as the queue is
 * drained, so a test has to pump before it reads them. Three fixtures cover bare diagnostics, the
 * measurement after downloads, and waiting for a working dictation or interpreter.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "State/AppState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ModelFileFixtures.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using test::speedOf;

// How the scripted run of one model behaves: each unit takes `unit` of virtual time; a gated model's first unit
// waits until the test opens the gate (or the measurement is stopped).
struct Script {
    Clock::Duration unit = 1s;
    // Stays 1 in the scripts of these tests, so a figure equals the unit's seconds: 2500ms gives
    // 2.5.
    double scale = 1;
    bool gated = false;
};

// Measures by script in virtual time and records what was opened. Every test drains the main queue by hand.
class ScriptedRuns {
public:
    explicit ScriptedRuns(ManualClock& clock) : clock_(clock) {}

    // Keyed by model id and to be filled before measuring: the opener looks models up with `at`,
    // which throws for one without a script.
    std::map<std::string, Script> scripts;

    // The function keeps a pointer to this object, which therefore has to outlive the diagnostics
    // that hold it. The id is recorded before the script is looked up, so `opened` lists attempts
    // in their order.
    DeviceDiagnostics::OpenRun opener() {
        return [this](const DiagnosticsTarget& target, std::stop_token) -> std::unique_ptr<DiagnosticsRun> {
            const std::lock_guard held(mutex_);
            opened_.push_back(target.model);
            return std::make_unique<Run>(*this, scripts.at(target.model));
        };
    }

    std::vector<std::string> opened() const {
        const std::lock_guard held(mutex_);
        return opened_;
    }

    // True only while a first unit is held, which tells a test that the run is really under way
    // before it cancels or looks at the queue.
    bool waitingAtGate() const {
        const std::lock_guard held(mutex_);
        return atGate_ > 0;
    }

    // The gate is not shut again: a gated run that comes later passes straight through.
    void openGate() {
        const std::lock_guard held(mutex_);
        gateOpen_ = true;
        changed_.notify_all();
    }

private:
    class Run : public DiagnosticsRun {
    public:
        Run(ScriptedRuns& runs, Script script) : runs_(runs), script_(script) {}
        double scale() const override { return script_.scale; }
        void run(int index, std::stop_token stop) override {
            // The wait comes before the clock is advanced and so adds no virtual time to the
            // figure.
            if (script_.gated && index == 0) runs_.pass(stop);
            runs_.clock_.advance(script_.unit);
        }
        void close() noexcept override {}

    private:
        ScriptedRuns& runs_;
        Script script_;
    };

    // Holds the caller until the gate opens or a stop is requested. The wait returns the
    // predicate's last value, so false means stopped with the gate still shut, and the exception
    // then ends the run as cancelled. The count is taken back on both ways out.
    void pass(std::stop_token stop) {
        std::unique_lock held(mutex_);
        ++atGate_;
        const bool open = changed_.wait(held, stop, [this] { return gateOpen_; });
        --atGate_;
        if (!open) throw CancellationError();
    }

    ManualClock& clock_;
    mutable std::mutex mutex_;
    // The `_any` variant is needed because std::condition_variable has no wait that takes a stop
    // token.
    std::condition_variable_any changed_;
    std::vector<std::string> opened_;
    int atGate_ = 0;
    bool gateOpen_ = false;
};

// Installs a manual main queue for the life of the fixture's other members.
struct InstalledQueue {
    InstalledQueue() { MainQueue::install(main); }
    ~InstalledQueue() { MainQueue::install(nullptr); }
    // Its initialiser runs before the constructor's body, so `install` already gets a real queue.
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
};

DiagnosticsTarget translation(const std::string& model) {
    return {ModelEngine::translation, model, "Translation model", EngineDevice::cpu};
}

DiagnosticsTarget recognition(const std::string& model) {
    return {ModelEngine::recognition, model, "Speech recognition model", EngineDevice::cpu};
}

// Drains the main queue until `done` holds (what it reads may change on any thread); false after 20 s.
bool pump(ManualMainQueue& main, const std::function<bool()>& done) {
    // Real time, unlike the manual clock: it bounds the wait for work on other threads and does
    // not enter any figure.
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit) {
        // Drains first, so that `done` sees the effect of whatever was posted since the last
        // round.
        main.drain();
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class ModelDiagnosticsTest : public testing::Test {
protected:
    ModelDiagnosticsTest() {
        diagnostics.openForTesting = runs.opener();
        // Records the progress at each signal, including the empty value that marks the end.
        QObject::connect(&diagnostics, &ModelDiagnostics::progressChanged,
                         [this] { progressSeen.push_back(diagnostics.progress()); });
    }

    ModelDiagnostics::Done answerTo(const std::string& name) {
        return [this, name](bool measured) { answers[name] = measured; };
    }

    bool pump(const std::function<bool()>& done) { return tolvex::pump(*queue.main, done); }
    // Looks for the key, not the value, since false is an answer too. Wait with this before
    // reading `answers[...]`, which would insert a false for a missing name and make it look
    // answered.
    bool answered(std::initializer_list<const char*> names) {
        return pump(
            [&] { return std::ranges::all_of(names, [&](const char* name) { return answers.contains(name); }); });
    }

    // First among the members, so the main queue is installed before the diagnostics are built and
    // removed only after they are gone.
    InstalledQueue queue;
    ManualClock clock;
    DeviceSpeedStore store;
    ModelDeviceResolver resolver{store, [](ModelEngine) { return std::optional<std::string>(); },
                                 CpuArchitectures::build};
    ScriptedRuns runs{clock};
    ModelDiagnostics diagnostics{resolver, clock};
    std::map<std::string, bool> answers;
    std::vector<std::optional<DiagnosticsProgress>> progressSeen;
};

TEST_F(ModelDiagnosticsTest, FiguresAtTheLimitsAreRatedAndTheSlowOneIsListed) {
    // 2'500'000'100ns is 2.5000001 s, a tenth of a microsecond above translation's limit, so the
    // pair shows that 2.5 itself still rates as fine and only more is slow.
    runs.scripts = {{"warn", {2500ms}}, {"bad", {2'500'000'100ns}}, {"ok", {3s}}};
    diagnostics.downloadedForTesting = [](ModelEngine engine) -> std::vector<ModelDiagnostics::Model> {
        if (engine == ModelEngine::translation) {
            return {{engine, "warn", "Translation model", {EngineDevice::cpu}},
                    {engine, "bad", "Translation model", {EngineDevice::cpu}}};
        }
        if (engine == ModelEngine::recognition) {
            return {{engine, "ok", "Speech recognition model", {EngineDevice::cpu}}};
        }
        return {};
    };
    const auto targets = diagnostics.allDownloadedTargets();
    // Targets come engine by engine, translation before recognition, and within an engine in the
    // order the models were listed.
    EXPECT_EQ(targets, (std::vector{translation("warn"), translation("bad"), recognition("ok")}));
    const auto versionBefore = diagnostics.version();
    diagnostics.measure(targets, answerTo("all"));
    ASSERT_TRUE(answered({"all"}));
    EXPECT_TRUE(answers["all"]);

    // Dereferences the record unchecked, so it may be called only once the request has been
    // answered.
    const auto figure = [&](const DiagnosticsTarget& target) {
        return store.of(target.engine, target.model, target.device)->figure;
    };
    EXPECT_DOUBLE_EQ(figure(translation("warn")), 2.5);
    EXPECT_DOUBLE_EQ(figure(translation("bad")), 2.5000001);
    EXPECT_DOUBLE_EQ(figure(recognition("ok")), 3.0);
    EXPECT_EQ(SpeedRatings::of(ModelEngine::translation, figure(translation("warn"))), SpeedRating::fine);
    EXPECT_EQ(SpeedRatings::of(ModelEngine::translation, figure(translation("bad"))), SpeedRating::slow);
    EXPECT_EQ(SpeedRatings::of(ModelEngine::recognition, figure(recognition("ok"))), SpeedRating::fast);

    const auto slow = diagnostics.slowModels();
    ASSERT_EQ(slow.size(), 1U);
    EXPECT_EQ(slow[0].first.id, "bad");
    // One version step per stored record, told on the main thread.
    EXPECT_TRUE(pump([&] { return diagnostics.version() == versionBefore + 3; }));

    // Progress went up unit by unit to its total (4 + 6 + 6 units on the processor), then ended.
    ASSERT_GE(progressSeen.size(), 2U);
    // One translation target counts 6 units, as the lone one in ARunWaitsWhileALocalModelIsInUse
    // shows, so the 16 are 6 for each of the two translation models and 4 for the recognition
    // model.
    EXPECT_EQ(progressSeen.front(), (DiagnosticsProgress{0, 16, translation("warn")}));
    // The last entry is the empty one, so the full count is the one before it.
    EXPECT_EQ(progressSeen[progressSeen.size() - 2]->done, 16);
    EXPECT_FALSE(progressSeen.back());
    EXPECT_FALSE(diagnostics.busy());
}

TEST_F(ModelDiagnosticsTest, SlowModelsComeSlowestRelativeToTheirLimitFirst) {
    diagnostics.downloadedForTesting = [](ModelEngine engine) -> std::vector<ModelDiagnostics::Model> {
        if (engine == ModelEngine::voice) return {};
        // The second model of each engine has no record and must not be listed: without a figure
        // it is not known to be slow.
        return {{engine, "m", "", {EngineDevice::cpu}}, {engine, "unmeasured", "", {EngineDevice::cpu}}};
    };
    // 3.0 is 1.2 times translation's limit of 2.5. Recognition's 9.0 lies further above its own
    // limit and so comes first, though it was recorded second.
    store.record(speedOf(ModelEngine::translation, "m", EngineDevice::cpu, 3.0));
    store.record(speedOf(ModelEngine::recognition, "m", EngineDevice::cpu, 9.0));
    const auto slow = diagnostics.slowModels();
    ASSERT_EQ(slow.size(), 2U);
    EXPECT_EQ(slow[0].first.engine, ModelEngine::recognition);
    EXPECT_EQ(slow[1].first.engine, ModelEngine::translation);
    EXPECT_DOUBLE_EQ(slow[1].second.figure, 3.0);
}

TEST_F(ModelDiagnosticsTest, RequestsRunOneAfterAnotherAndTargetsQueuedTwiceAreRefused) {
    // The gate keeps the first request under way, so that the queue behind it can be looked at.
    runs.scripts = {{"a", {1s, 1, true}}, {"b", {1s}}};
    diagnostics.measure({translation("a")}, answerTo("first"));
    diagnostics.measure({translation("a")}, answerTo("again"));
    diagnostics.measure({translation("b")}, answerTo("second"));
    // The refusal comes while `a` is still held at its gate; it does not wait for the earlier
    // request to finish.
    ASSERT_TRUE(answered({"again"}));
    EXPECT_FALSE(answers["again"]);
    // Being queued already counts as measuring, whereas `currentDevice` below answers only for the
    // target that is running.
    EXPECT_TRUE(diagnostics.measuring(ModelEngine::translation, "b"));
    EXPECT_FALSE(diagnostics.measuring(ModelEngine::recognition, "b"));

    ASSERT_TRUE(pump([&] { return runs.waitingAtGate(); }));
    EXPECT_EQ(diagnostics.currentDevice(ModelEngine::translation, "a"), EngineDevice::cpu);
    EXPECT_FALSE(diagnostics.currentDevice(ModelEngine::translation, "b"));
    EXPECT_TRUE(diagnostics.busy());
    EXPECT_EQ(runs.opened(), std::vector<std::string>{"a"});

    runs.openGate();
    ASSERT_TRUE(answered({"first", "second"}));
    EXPECT_TRUE(answers["first"]);
    EXPECT_TRUE(answers["second"]);
    // `a` was opened once although it was asked for twice.
    EXPECT_EQ(runs.opened(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(diagnostics.measuring(ModelEngine::translation, "b"));
    EXPECT_FALSE(diagnostics.progress());
}

TEST_F(ModelDiagnosticsTest, CancelStopsTheRunAndDropsTheQueueButNotLaterRequests) {
    runs.scripts = {{"a", {1s, 1, true}}, {"b", {1s}}, {"c", {1s}}};
    diagnostics.measure({translation("a")}, answerTo("running"));
    diagnostics.measure({translation("b")}, answerTo("queued"));
    ASSERT_TRUE(pump([&] { return runs.waitingAtGate(); }));

    // The gate stays shut in this test, so only the stop request can bring `a` out of its wait.
    diagnostics.cancel();
    EXPECT_FALSE(diagnostics.measuring(ModelEngine::translation, "b"));
    // Asked for before the cancelled run has been answered: cancelling covers what was requested
    // up to then and must not swallow this one.
    diagnostics.measure({translation("c")}, answerTo("after"));
    ASSERT_TRUE(answered({"running", "queued", "after"}));
    EXPECT_FALSE(answers["running"]);
    EXPECT_FALSE(answers["queued"]);
    EXPECT_TRUE(answers["after"]);
    EXPECT_EQ(runs.opened(), (std::vector<std::string>{"a", "c"}));
    // A cancelled run leaves no record, unlike a failed one, which is stored as failed. The model
    // therefore still counts as unmeasured.
    EXPECT_FALSE(store.measured(ModelEngine::translation, "a"));
    EXPECT_TRUE(store.measured(ModelEngine::translation, "c"));
    EXPECT_FALSE(diagnostics.progress());
}

TEST_F(ModelDiagnosticsTest, ARunWaitsWhileALocalModelIsInUse) {
    runs.scripts = {{"a", {1s}}};
    bool inUse = true;
    int asked = 0;
    diagnostics.inUseForTesting = [&] {
        ++asked;
        return inUse;
    };
    diagnostics.measure({translation("a")}, answerTo("a"));
    // The progress is there as soon as `measure` returns, before the queue is drained and while
    // nothing has been opened.
    EXPECT_EQ(diagnostics.progress(), (DiagnosticsProgress{0, 6, translation("a")}));
    // The sleeper has to be registered before the clock moves; an advance made too early would
    // leave it waiting for a time that nothing brings.
    ASSERT_TRUE(pump([&] { return asked == 1 && clock.sleeperCount() == 1; }));
    EXPECT_TRUE(runs.opened().empty());

    // Changed before the advance, so the check that the advance wakes already finds the model
    // free.
    inUse = false;
    clock.advance(ModelDiagnostics::idlePoll);
    ASSERT_TRUE(answered({"a"}));
    EXPECT_TRUE(answers["a"]);
    // One check that found the model in use and one that let the run start: a poll for each wait,
    // none in between.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(runs.opened(), std::vector<std::string>{"a"});
}

TEST_F(ModelDiagnosticsTest, WithoutAppStateEveryTargetFails) {
    // This fixture sets no app state either, so there is nothing left to open a run with.
    diagnostics.openForTesting = {};
    diagnostics.measure({translation("a"), recognition("r")}, answerTo("all"));
    ASSERT_TRUE(answered({"all"}));
    // The answer says that the request ran to its end, not that its figures are usable; failure is
    // told by each record.
    EXPECT_TRUE(answers["all"]);
    for (const auto& target : {translation("a"), recognition("r")}) {
        const auto speed = store.of(target.engine, target.model, target.device);
        ASSERT_TRUE(speed) << target.key();
        EXPECT_TRUE(speed->failed);
    }
}

class ModelDiagnosticsAfterDownloads : public test::AppStateFixture {
protected:
    void SetUp() override {
        state = make();
        diagnostics = std::make_unique<ModelDiagnostics>(state->models().modelDevices(), clock);
        // A plain pointer, so `state` has to stay alive for as long as the diagnostics do.
        diagnostics->state = state.get();
        diagnostics->openForTesting = runs.opener();
        diagnostics->downloadedForTesting = [](ModelEngine engine) -> std::vector<ModelDiagnostics::Model> {
            if (engine == ModelEngine::translation) return {{engine, "m1", "T", {EngineDevice::cpu}}};
            if (engine == ModelEngine::recognition) return {{engine, "r1", "R", {EngineDevice::cpu}}};
            return {};
        };
        runs.scripts = {{"m1", {1s}}, {"r1", {1s}}};
    }

    // Ends the diagnostics while the state, the clock and the scripted runs they use still exist.
    void TearDown() override { diagnostics.reset(); }

    // Replaces the whole status, so nothing else in it carries over; which models count as
    // downloaded is decided by `downloadedForTesting`.
    void downloading(bool value) {
        WhisperModelStatus status;
        status.downloading = value;
        state->models().whisperStatus.set(status);
    }

    bool pump(const std::function<bool()>& done) { return tolvex::pump(*main, done); }

    ManualClock clock;
    ScriptedRuns runs{clock};
    std::unique_ptr<test::CountingState> state;
    std::unique_ptr<ModelDiagnostics> diagnostics;
};

TEST_F(ModelDiagnosticsAfterDownloads, WaitsForTheDownloadsThenMeasuresOnlyModelsWithoutRecord) {
    using After = ModelDiagnostics::AfterDownloads;
    // This record is for the GPU while the model's target is the processor. A record on either
    // device is enough to leave the model out, so only `r1` is opened below.
    state->models().deviceSpeeds().record(speedOf(ModelEngine::translation, "m1", EngineDevice::gpu, 0, true));
    downloading(true);
    EXPECT_FALSE(diagnostics->afterDownloads());
    diagnostics->measureAfterDownloads(2s);
    EXPECT_EQ(diagnostics->afterDownloads(), After::waiting);
    ASSERT_TRUE(pump([&] { return clock.sleeperCount() == 1; }));
    // A second call during the wait must not start a second poll, hence still one sleeper.
    diagnostics->measureAfterDownloads(2s);
    EXPECT_EQ(clock.sleeperCount(), 1U);

    // Still downloading after one poll.
    clock.advance(2s);
    // The sleeper is back: the poll found the download still running and went to sleep again.
    ASSERT_TRUE(pump([&] { return clock.sleeperCount() == 1; }));
    EXPECT_EQ(diagnostics->afterDownloads(), After::waiting);
    EXPECT_TRUE(runs.opened().empty());

    downloading(false);
    clock.advance(2s);
    ASSERT_TRUE(pump([&] { return diagnostics->afterDownloads() == After::done; }));
    // `m1` is missing because of its earlier record.
    EXPECT_EQ(runs.opened(), std::vector<std::string>{"r1"});
    EXPECT_TRUE(state->models().deviceSpeeds().measured(ModelEngine::recognition, "r1"));

    // A later call starts again and finds nothing left to measure.
    diagnostics->measureAfterDownloads(2s);
    // The state goes from done back to waiting within the call, so a caller never sees the old
    // result as the new one.
    EXPECT_EQ(diagnostics->afterDownloads(), After::waiting);
    ASSERT_TRUE(pump([&] { return clock.sleeperCount() == 1; }));
    clock.advance(2s);
    ASSERT_TRUE(pump([&] { return diagnostics->afterDownloads() == After::done; }));
    // Unchanged: `r1` got its record in the first pass, so the second ends as done without opening
    // a run.
    EXPECT_EQ(runs.opened(), std::vector<std::string>{"r1"});
}

TEST_F(ModelDiagnosticsAfterDownloads, DownloadedModelsFollowTheAppState) {
    diagnostics->downloadedForTesting = {};
    EXPECT_TRUE(diagnostics->downloaded(ModelEngine::recognition).empty());
    WhisperModelStatus installed;
    installed.installed = true;
    state->models().whisperStatus.set(installed);
    EXPECT_EQ(diagnostics->downloaded(ModelEngine::recognition),
              (std::vector<ModelDiagnostics::Model>{{ModelEngine::recognition,
                                                     state->models().whisperModels().modelId(),
                                                     "Speech recognition model",
                                                     {EngineDevice::cpu}}}));
    // Nothing of the local models or the voice is on disk in a fresh folder.
    EXPECT_TRUE(diagnostics->downloaded(ModelEngine::translation).empty());
    EXPECT_TRUE(diagnostics->downloaded(ModelEngine::voice).empty());

    EXPECT_FALSE(diagnostics->downloading());
    LocalLlmStatus fetching;
    // Uses the id of a real catalogue entry, and the status map below is keyed by that same id.
    fetching.modelId = state->models().localModels().catalog().models.front().id;
    fetching.downloading = true;
    state->models().localStatus.set({{fetching.modelId, fetching}});
    // One local model being fetched is enough, even with the recognition model installed.
    EXPECT_TRUE(diagnostics->downloading());
}

// A real dictation and interpreter over the app state; the diagnostics wait on a clock of their own.
class ModelDiagnosticsAtWork : public test::DictationFixture {
protected:
    ModelDiagnosticsAtWork() {
        diagnostics.state = state.get();
        diagnostics.openForTesting = runs.opener();
        runs.scripts = {{"a", {1s}}};
    }

    // A measurement asked for after the first step of `atWork` waits through each step, checking each second,
    // and starts after `calm` only.
    void measuresOnlyAfter(const std::vector<std::function<void()>>& atWork, const std::function<void()>& calm) {
        bool measured = false;
        for (std::size_t step = 0; step < atWork.size(); ++step) {
            atWork[step]();
            // Asked for only after the first step, so that the very first check already finds work
            // going on.
            if (step == 0) diagnostics.measure({translation("a")}, [&](bool value) { measured = value; });
            // One sleeper means that the check has run, found the app busy and gone back to
            // waiting.
            ASSERT_TRUE(runUntil([&] { return waits.sleeperCount() == 1; })) << "step " << step;
            EXPECT_TRUE(runs.opened().empty()) << "step " << step;
            waits.advance(ModelDiagnostics::idlePoll);
        }
        // No advance follows: the check that lets the run start is the one woken by the loop's
        // last advance.
        calm();
        // Waits for true, so a refused or cancelled measurement does not pass either.
        ASSERT_TRUE(runUntil([&] { return measured; }));
        EXPECT_EQ(runs.opened(), std::vector<std::string>{"a"});
    }

    ManualClock waits;
    ScriptedRuns runs{waits};
    ModelDiagnostics diagnostics{state->models().modelDevices(), waits};
};

TEST_F(ModelDiagnosticsAtWork, ARunWaitsWhileADictationRecordsOrTranscribes) {
    using Phase = DictationService::Phase;
    // No recogniser: the speech server pool is never asked, and only the dictation's phase tells its work.
    service->recognition().makeRecognizer = [] { return nullptr; };
    // The first toggle starts a recording and the second ends it, which leads to transcribing. A
    // failed ASSERT inside these lambdas leaves only the lambda, so the helper would go on with
    // its next check.
    measuresOnlyAfter({[&] {
                           service->toggle(false);
                           ASSERT_TRUE(recording());
                       },
                       [&] {
                           service->toggle(std::nullopt);
                           ASSERT_TRUE(runUntil([&] { return service->phase() == Phase::transcribing; }));
                       }},
                      [&] { service->cancel(); });
}

TEST_F(ModelDiagnosticsAtWork, ARunWaitsWhileTheInterpreterStartsListensOrFinishes) {
    using Status = InterpreterService::Status;
    // Built on the parts of the same app state that the diagnostics were given; its status is set
    // by hand below, so no session has to run.
    InterpreterService interpreter(state->ui(), state->settings(), state->models(), state->records(), state->shared(),
                                   state->links(), std::make_shared<test::StandInRecorder>(), clock);
    std::vector<std::function<void()>> atWork;
    // Each status is a step of its own, so each of the three has to hold the run back. The lambda
    // copies `status`, which ends with its turn of the loop.
    for (const auto status : {Status::starting, Status::listening, Status::finishing})
        atWork.emplace_back([&interpreter, status] { interpreter.setStatus(status); });
    measuresOnlyAfter(atWork, [&] { interpreter.setStatus(Status::idle); });
}

}  // namespace
}  // namespace tolvex
