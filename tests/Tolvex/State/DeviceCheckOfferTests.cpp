// The offer to check an unmeasured model, on Apple silicon with the GPU back end built, in virtual time.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Kit/A/AAlert.hpp"
#include "ModelFiles/DiagnosticsOffer.hpp"
#include "State/DeviceCheckOffer.hpp"
#include "State/ModelDiagnostics.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// Drives the offer to measure a model's speed through whole app states, with fake runs, a
// hand-moved clock and a flag for whether the app is in front. A report that a model was started
// unmeasured leads to a question, answered by a hook or by pressing a real dialog's button, and
// agreeing starts the measurement. The cases then compare who was asked, which models
// `config.json` lists as declined and which targets were opened. Work on the main queue runs only
// when a test drains it, so scripts wait for a condition first and then move the clock.
const std::string voiceEntry = DiagnosticsOffer::entry(ModelEngine::voice, Supertonic::modelId);
const std::string translationEntry = DiagnosticsOffer::entry(ModelEngine::translation, "m1");

// Runs that take no time and note their target's key; while held, a run's first unit waits for the release.
class OfferRuns {
public:
    // Starts with the gate open, so runs finish without waiting unless a test calls hold().
    OfferRuns() { release(); }

    // The key is noted when the run is opened, before any unit runs, so a cancelled measurement
    // still shows the targets it reached. Each run takes its own copy of the gate, and release()
    // has to reach a copy already handed out. The lock is there because tests read the list while
    // a measurement is under way.
    DeviceDiagnostics::OpenRun opener() {
        return [this](const DiagnosticsTarget& target, std::stop_token) -> std::unique_ptr<DiagnosticsRun> {
            const std::lock_guard held(mutex_);
            opened_.push_back(target.key());
            return std::make_unique<Run>(gate_);
        };
    }
    std::vector<std::string> opened() const {
        const std::lock_guard held(mutex_);
        return opened_;
    }
    // Puts a new, unresolved gate in place. Runs opened earlier keep the old one, so call this
    // before the measurement starts.
    void hold() { gate_ = Promise<void>(); }
    void release() { gate_.resolve(); }
    // Opens the gate before clearing the list, so that a run still held by the previous case can
    // end.
    void reset() {
        release();
        const std::lock_guard held(mutex_);
        opened_.clear();
    }

private:
    class Run : public DiagnosticsRun {
    public:
        explicit Run(Promise<void> gate) : gate_(std::move(gate)) {}
        double scale() const override { return 1; }
        // Only unit 0 waits, so one release lets the whole run through. The stop token ends the
        // wait as well, which is how cancel() gets past a held run.
        void run(int index, std::stop_token stop) override {
            if (index == 0) gate_.wait(stop);
        }
        void close() noexcept override {}

    private:
        Promise<void> gate_;
    };

    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    Promise<void> gate_;
};

// Answers every alert panel that shows, while it lives, with the button `press`, noting the alert's texts.
class AlertAnswers : public QObject {
public:
    // Polls every 5 ms, because the panel appears at a moment the test doesn't control. The timer
    // fires only while the main thread handles Qt events, so waits have to keep draining.
    explicit AlertAnswers(int press) : press_(press) {
        poll_.setInterval(5);
        connect(&poll_, &QTimer::timeout, this, [this] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                auto* panel = qobject_cast<DialogPanel*>(widget);
                if (panel == nullptr || !panel->isVisible() || panel->alert() == nullptr) continue;
                AAlert& alert = *panel->alert();
                std::string text = alert.messageText + " | " + alert.informativeText;
                // A destructive or disabled button gets " (!)" after its title. offerDialog()
                // expects no such mark, so the comparison also checks that both buttons are
                // enabled and neither is destructive.
                for (const auto& button : alert.buttons)
                    text += " | " + button.title + (button.hasDestructiveAction || !button.isEnabled ? " (!)" : "");
                // Noted before the press, so a test that sees the text can't yet count on the
                // answer having been dealt with. Scripts call settle() after it.
                shown.push_back(text);
                alert.press(press_);
                // One panel per tick: the press can close the panel and change the list of
                // top-level widgets, so the next one is looked up afresh.
                return;
            }
        });
        poll_.start();
    }
    std::vector<std::string> shown;

private:
    int press_;
    QTimer poll_;
};

// The alert's texts as AlertAnswers notes them, for a model of this title.
std::string offerDialog(const std::string& model) {
    return "Check how fast the " + model +
           " runs? | This model can run on the processor or on the graphics card. A short check measures both and "
           "keeps the faster one. | Check now | Don't ask again";
}

// A state over the fixture's folder whose diagnostics offer checks: the downloaded models are `installed`, the
// runs are OfferRuns, and the answer is `answer` when set, else the dialog's.
class OfferFixture {
public:
    AppEnvironment gpu(AppEnvironment environment) {
        environment.architecture = CpuArchitecture::arm64;
        environment.gpuBackend = true;
        // Reads `inFront` at each call, so a script can move the app behind or in front while an
        // offer waits.
        environment.services.appIsActive = [this] { return inFront; };
        return environment;
    }

    // The hooks belong to one state, so this must be called again for each state made. They
    // capture the fixture, which therefore has to outlive the state.
    void wire(AppState& state) {
        auto& diagnostics = state.models().diagnostics();
        diagnostics.offersWindow = true;
        diagnostics.openForTesting = runs.opener();
        // Filters `installed` at each call, so a model erased by a script counts as deleted from
        // then on.
        diagnostics.downloadedForTesting = [this](ModelEngine engine) {
            std::vector<ModelDiagnostics::Model> models;
            for (const auto& model : installed)
                if (model.engine == engine) models.push_back(model);
            return models;
        };
        // An answer stands for the user in front of the app; the dialog asks the app's services.
        if (answer) {
            // Whether this hook exists is settled here, but its value is read at each question. To
            // get the real dialog, `answer` must be emptied before the state is wired, and it must
            // stay set while the hook is in place.
            diagnostics.offer().answerOfferForTesting = [this](ModelEngine engine, const std::string& model) {
                asked.push_back(DiagnosticsOffer::entry(engine, model));
                return *answer;
            };
            diagnostics.offer().inFrontForTesting = [this] { return inFront; };
        }
    }

    // The order matters: one case takes the front model, the translation one, as the target of a
    // measurement started by hand.
    static inline const std::vector<ModelDiagnostics::Model> bothModels{
        {ModelEngine::translation, "m1", "Translation model", {EngineDevice::cpu, EngineDevice::gpu}},
        {ModelEngine::voice, std::string(Supertonic::modelId), "Voice model", {EngineDevice::cpu, EngineDevice::gpu}}};
    std::vector<ModelDiagnostics::Model> installed = bothModels;
    std::optional<bool> answer = true;
    bool inFront = true;
    std::vector<std::string> asked;
    OfferRuns runs;
    ManualClock time;  // the offers' and the measurements' waits
};

// Drains `main` until `done` holds; false after 10 s.
bool drainUntil(ManualMainQueue& main, const std::function<bool()>& done) {
    // The queue is drained before each check, on the test's own thread, so `done` sees what the
    // jobs just run have changed.
    return test::waitFor([&] {
        main.drain();
        return done();
    });
}

// The clock goes after the state that uses it.
class DeviceCheckOfferTest : public OfferFixture, public test::AppStateFixture {
public:  // the table's scripts use it
    // OfferFixture is the first base, so the clock already exists here. It is also destroyed last,
    // after `state` and the app state fixture, so the hooks and the clock stay valid while a state
    // shuts down.
    DeviceCheckOfferTest() { clock = &time; }

    // A state over `environment` as gpu() makes it.
    void start(AppEnvironment environment) {
        // The old state goes before the new one is made over the same folder. This makes a second
        // call a restart: what the first state saved is what the next one reads.
        state.reset();
        state = make(std::move(environment));
        wire(*state);
        main->drain();
    }
    ModelDiagnostics& diagnostics() { return state->models().diagnostics(); }

    // What the resolver reports of a model started unmeasured.
    void report(ModelEngine engine, const std::string& model) {
        // Calls the resolver's callback directly, so these cases test the offer alone. The cases
        // that call starting() go through the resolver too.
        state->models().modelDevices().onUnmeasured()(engine, model);
        main->drain();
    }
    void reportVoice() { report(ModelEngine::voice, std::string(Supertonic::modelId)); }
    void reportTranslation() { report(ModelEngine::translation, "m1"); }

    // Lets the main queue and the workers run a little: for what must not happen.
    void settle() {
        // 25 rounds of 2 ms give about 50 ms of real time, since the workers are real threads even
        // though the clock is not.
        for (int i = 0; i < 25; ++i) {
            std::this_thread::sleep_for(2ms);
            main->drain();
        }
    }
    // The waiter sleeps until its next attempt.
    bool waiting() {
        // Needed before the clock is moved: a waiter that falls asleep after the move would count
        // its full wait from the new time and miss the attempt.
        return drainUntil(*main, [&] { return time.sleeperCount() == 1; });
    }
    // Moves the clock on to the sleeping waiter's next attempt and runs it with what it asks.
    testing::AssertionResult nextAttempt() {
        // Three steps: the waiter sleeps, the clock moves by one poll, and the job it posts is
        // drained. An attempt that finds the user still busy goes back to sleep, so calls can
        // follow one another.
        if (!waiting()) return testing::AssertionFailure() << "no waiter sleeps";
        time.advance(ModelDiagnostics::idlePoll);
        if (!test::waitFor([&] { return main->drain() > 0; })) return testing::AssertionFailure() << "no attempt";
        settle();
        return testing::AssertionSuccess();
    }
    // Runs the measurement under way to its end.
    bool measured() {
        // Also true at once when nothing is being measured, so scripts first wait for the question
        // or for the first opened run.
        return drainUntil(*main, [&] { return !diagnostics().busy(); });
    }

    std::unique_ptr<test::CountingState> state;
};

// Rows with dialogs copy the texts AlertAnswers noted into the fixture's `asked`, so one
// comparison serves both ways of answering.
struct OfferCase {
    std::string name;
    std::function<void(DeviceCheckOfferTest&, AppEnvironment&)> given;  // before the state is made
    std::function<void(DeviceCheckOfferTest&)> script;
    std::vector<std::string> asked;     // by the answer, or the dialogs shown
    std::vector<std::string> declined;  // "deviceCheckDeclined" in config.json at the end
    std::vector<std::string> opened;    // the targets measured
};

std::string targetKey(const std::string& entry, const char* device) { return entry + "/" + device; }

// The rows share one fixture, and the loop at the end puts it back to its defaults before each. An
// ASSERT inside a script leaves only that script: the row's comparisons and the later rows still
// run.
TEST_F(DeviceCheckOfferTest, EdgeCases) {
    using T = DeviceCheckOfferTest;
    const auto nothing = [](T&, AppEnvironment&) {};
    const std::vector<OfferCase> cases{
        {"with the processor alone nothing is due",
         [](T&, AppEnvironment& environment) { environment.gpuBackend = false; },
         [](T& t) {
             t.reportVoice();
             t.reportTranslation();
             t.settle();
         },
         {},
         {},
         {}},
        {"a model with any record, a failed one too, is not offered",
         nothing,
         [](T& t) {
             // A record for the graphics card alone, with speed 0, is enough to keep the model
             // from being offered.
             t.state->models().deviceSpeeds().record(
                 test::speedOf(ModelEngine::voice, std::string(Supertonic::modelId), EngineDevice::gpu, 0, true));
             t.reportVoice();
             t.settle();
         },
         {},
         {},
         {}},
        {"a declined model is not offered, the others are",
         [](T& t, AppEnvironment&) {
             // Written before the state is made, so the decline is already in the file when the
             // state starts.
             t.writeConfig({{"deviceCheckDeclined", {voiceEntry}}});
         },
         [](T& t) {
             t.reportVoice();
             t.reportTranslation();
             ASSERT_TRUE(drainUntil(*t.main, [&] { return !t.asked.empty(); }));
             ASSERT_TRUE(t.measured());
         },
         {translationEntry},
         {voiceEntry},
         {targetKey(translationEntry, "cpu"), targetKey(translationEntry, "gpu")}},
        {"agreeing measures on the processor, then the graphics card, and is asked once",
         nothing,
         [](T& t) {
             t.reportVoice();
             ASSERT_TRUE(drainUntil(*t.main, [&] { return !t.asked.empty(); }));
             ASSERT_TRUE(t.measured());
             // Without this the fresh record would silence the second report by itself. With the
             // record gone, the single question shows that the state remembers having asked.
             t.state->models().deviceSpeeds().forget(ModelEngine::voice, std::string(Supertonic::modelId));
             t.reportVoice();
             t.settle();
         },
         {voiceEntry},
         {},
         {targetKey(voiceEntry, "cpu"), targetKey(voiceEntry, "gpu")}},
        {"a cancelled measurement is not offered again",
         nothing,
         [](T& t) {
             // Held before the report, so the processor's run is surely still open when it is
             // cancelled. The graphics card's run is then never opened, which is why one key is
             // expected.
             t.runs.hold();
             t.reportTranslation();
             ASSERT_TRUE(drainUntil(*t.main, [&] { return !t.runs.opened().empty(); }));
             t.diagnostics().cancel();
             ASSERT_TRUE(t.measured());
             // No record is left, so the silence after the second report can't come from one.
             EXPECT_FALSE(t.state->models().deviceSpeeds().measured(ModelEngine::translation, "m1"));
             t.reportTranslation();
             t.settle();
         },
         {translationEntry},
         {},
         {targetKey(translationEntry, "cpu")}},
        {"declining in the dialog lasts after a restart, and the other model is still offered",
         [](T& t, AppEnvironment&) { t.answer.reset(); },
         [](T& t) {
             // Presses the second button, "Don't ask again".
             AlertAnswers answers(1);
             t.reportVoice();
             ASSERT_TRUE(drainUntil(*t.main, [&] { return answers.shown.size() == 1; }));
             t.settle();
             // A new state over the same folder: it can know of the decline only from the saved
             // configuration.
             t.start(t.gpu(t.environment()));
             t.reportVoice();
             t.settle();
             EXPECT_EQ(answers.shown.size(), 1U);
             t.reportTranslation();
             ASSERT_TRUE(drainUntil(*t.main, [&] { return answers.shown.size() == 2; }));
             t.settle();
             t.asked = answers.shown;
         },
         {offerDialog("Voice model"), offerDialog("Translation model")},
         {voiceEntry, translationEntry},
         {}},
        {"while a local model is at work or the app is behind, asked a second after both end",
         nothing,
         [](T& t) {
             t.state->links().dictationAtWork = true;
             t.reportVoice();
             // The two reasons to wait are tried one at a time, each holding the question back for
             // one attempt.
             ASSERT_TRUE(t.nextAttempt());
             EXPECT_TRUE(t.asked.empty());
             t.state->links().dictationAtWork = false;
             t.inFront = false;
             ASSERT_TRUE(t.nextAttempt());
             EXPECT_TRUE(t.asked.empty());
             t.inFront = true;
             // The new wait must have begun before the clock moves. It lasts 1000 ms: at 999 ms
             // nothing is asked, and the last millisecond brings the question.
             ASSERT_TRUE(t.waiting());
             t.time.advance(999ms);
             t.settle();
             EXPECT_TRUE(t.asked.empty());
             t.time.advance(1ms);
             ASSERT_TRUE(drainUntil(*t.main, [&] { return !t.asked.empty(); }));
             ASSERT_TRUE(t.measured());
         },
         {voiceEntry},
         {},
         {targetKey(voiceEntry, "cpu"), targetKey(voiceEntry, "gpu")}},
        {"two models started close together give two dialogs in that order",
         [](T& t, AppEnvironment&) { t.answer.reset(); },
         [](T& t) {
             AlertAnswers answers(1);
             t.state->models().modelDevices().starting(ModelEngine::translation, "m1");
             t.state->models().modelDevices().starting(ModelEngine::voice, Supertonic::modelId);
             ASSERT_TRUE(drainUntil(*t.main, [&] { return answers.shown.size() == 2; }));
             t.settle();
             t.asked = answers.shown;
         },
         {offerDialog("Translation model"), offerDialog("Voice model")},
         {translationEntry, voiceEntry},
         {}},
        {"without the offers window nothing is offered",
         [](T& t, AppEnvironment&) { t.answer.reset(); },
         [](T& t) {
             AlertAnswers answers(0);
             // Set after the state is made, because wire() turns it on.
             t.diagnostics().offersWindow = false;
             t.reportVoice();
             t.settle();
             t.asked = answers.shown;
         },
         {},
         {},
         {}},
        {"the development snapshot offers nothing",
         [](T& t, AppEnvironment&) {
             t.switches({{"TOLVEX_SNAPSHOT", "1"}});
         },
         [](T& t) {
             t.reportVoice();
             t.settle();
         },
         {},
         {},
         {}},
        {"a model deleted while its offer waited is not asked about",
         nothing,
         [](T& t) {
             // Keeping the app behind makes the offer wait, which leaves time to delete the model
             // before the next attempt.
             t.inFront = false;
             t.reportVoice();
             ASSERT_TRUE(t.waiting());
             std::erase_if(t.installed, [](const auto& model) { return model.engine == ModelEngine::voice; });
             t.inFront = true;
             ASSERT_TRUE(t.nextAttempt());
         },
         {},
         {},
         {}},
        {"an offer due while a measurement runs is dropped, not postponed",
         nothing,
         [](T& t) {
             t.inFront = false;
             t.reportVoice();
             ASSERT_TRUE(t.waiting());
             // Keeps the translation model's measurement under way while the voice offer comes
             // due.
             t.runs.hold();
             t.diagnostics().measure(t.diagnostics().targets({t.installed.front()}));
             ASSERT_TRUE(drainUntil(*t.main, [&] { return !t.runs.opened().empty(); }));
             t.inFront = true;
             ASSERT_TRUE(t.nextAttempt());
             t.runs.release();
             ASSERT_TRUE(t.measured());
             // Five polls' worth of time: an offer merely postponed would have asked by now.
             t.time.advance(5s);
             t.settle();
             EXPECT_TRUE(t.asked.empty());
             // A dropped offer doesn't count as asked, so a new report of the same model brings
             // the question.
             t.reportVoice();
             ASSERT_TRUE(drainUntil(*t.main, [&] { return !t.asked.empty(); }));
             ASSERT_TRUE(t.measured());
         },
         {voiceEntry},
         {},
         {targetKey(translationEntry, "cpu"), targetKey(translationEntry, "gpu"), targetKey(voiceEntry, "cpu"),
          targetKey(voiceEntry, "gpu")}},
        {"an app state gone while the offer waited ends the wait at the next attempt in front",
         nothing,
         [](T& t) {
             t.inFront = false;
             t.reportVoice();
             ASSERT_TRUE(t.waiting());
             // Stands for an app state that is gone. The pointer is put back at the end of the
             // script, as the real state is still there.
             t.diagnostics().state = nullptr;
             t.inFront = true;
             ASSERT_TRUE(t.nextAttempt());
             EXPECT_EQ(t.time.sleeperCount(), 0U) << "the waiter still polls";
             t.diagnostics().state = t.state.get();
         },
         {},
         {},
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The state goes before its files are removed, so the last row's state is no longer there
        // to use them.
        state.reset();
        std::filesystem::remove_all(support());
        std::filesystem::remove(dir / "device-speed.json");
        switches({});
        // The defaults come before `given`, which may change them, and `given` comes before
        // start(), because wire() looks at `answer`.
        answer = true;
        inFront = true;
        asked.clear();
        installed = bothModels;
        runs.reset();
        auto environment = gpu(this->environment());
        row.given(*this, environment);
        start(std::move(environment));
        row.script(*this);
        EXPECT_EQ(asked, row.asked);
        // A missing key gives a null value, which has to read as an empty list: most rows decline
        // nothing.
        EXPECT_EQ(DiagnosticsOffer::declined(config().value("deviceCheckDeclined", nlohmann::json())), row.declined);
        EXPECT_EQ(runs.opened(), row.opened);
    }
}

// A real dictation over a state like the one above; the dictation has a clock of its own.
class DeviceCheckOfferDictation : public OfferFixture, public test::DictationFixture {
protected:
    // Replaces the state and service the base fixture made: the service goes first, then the state
    // is made again with the offers' clock, and fresh() builds a service over it. With separate
    // clocks, moving `time` brings on offers without moving the dictation's own time.
    DeviceCheckOfferDictation() {
        service.reset();
        state.reset();
        AppStateFixture::clock = &time;
        state = make(gpu(environment()));
        wire(*state);
        fresh();
        // No recogniser: only the dictation's phase tells its work.
        service->recognition().makeRecognizer = [] { return nullptr; };
    }
};

TEST_F(DeviceCheckOfferDictation, AReportWhileADictationRecordsIsAskedASecondAfterItEnds) {
    service->toggle(false);
    ASSERT_TRUE(recording());
    // Goes through the resolver while the recording runs, so the offer has to wait.
    state->models().modelDevices().starting(ModelEngine::voice, Supertonic::modelId);
    ASSERT_TRUE(drainUntil(*main, [&] { return time.sleeperCount() == 1; }));
    time.advance(ModelDiagnostics::idlePoll);
    // Waits for the attempt to find the dictation still at work and sleep again. The 999 ms and 1
    // ms below are counted from this second sleep.
    ASSERT_TRUE(drainUntil(*main, [&] { return time.sleeperCount() == 1; }));
    EXPECT_TRUE(asked.empty());

    service->cancel();
    time.advance(999ms);
    settle();
    EXPECT_TRUE(asked.empty());
    time.advance(1ms);
    ASSERT_TRUE(drainUntil(*main, [&] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{voiceEntry});
}

}  // namespace
}  // namespace tolvex
