/*
 * Drives the SModelStatus control through what it can show: a download control for a missing
 * model, a measure button for an installed one without a usable figure, a spinner during a
 * measurement and a rating pill after it. Tests write statuses and speed records into the state,
 * and settle() lets the control catch up. One test clicks the button and runs a measurement on
 * GatedRuns, whose gate holds it at the spinner and whose virtual clock makes the figure exact.
 * The fixture puts clock and runs in place before a test starts and opens the gate before it
 * destroys the state.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/Spinner.hpp"
#include "PageKit/SDownload.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelStatus.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "Tolvex/State/ModelStatuses.hpp"
#include "support/ModelFileFixtures.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// Measurement runs that each take `unit` of virtual time, the first one waiting until the test opens the gate (or
// the measurement is stopped).
class GatedRuns {
public:
    // Keeps a reference to the clock, which therefore has to outlive this object.
    GatedRuns(ManualClock& clock, Clock::Duration unit) : clock_(clock), unit_(unit) {}

    // The returned function holds `this`, so the GatedRuns must outlive whatever may still call
    // it. It ignores the target: each engine and device gets the same kind of run.
    DeviceDiagnostics::OpenRun opener() {
        return [this](const DiagnosticsTarget&, std::stop_token) -> std::unique_ptr<DiagnosticsRun> {
            return std::make_unique<Run>(*this);
        };
    }

    // The gate stays open from then on, so later runs pass without waiting. The flag changes under
    // the mutex, so a waiting run cannot miss the wake-up between its check and its sleep.
    void open() {
        const std::lock_guard held(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    class Run : public DiagnosticsRun {
    public:
        explicit Run(GatedRuns& runs) : runs_(runs) {}
        // A scale of 1 leaves the time of a run as its figure: 1200 ms becomes 1.2.
        double scale() const override { return 1; }
        void run(int, std::stop_token stop) override {
            // Waiting comes before the clock moves, so a run stopped at the gate throws and adds
            // no virtual time.
            runs_.pass(stop);
            runs_.clock_.advance(runs_.unit_);
        }
        void close() noexcept override {}

    private:
        GatedRuns& runs_;
    };

    // Blocks the calling thread until the gate opens or a stop is requested.
    void pass(std::stop_token stop) {
        std::unique_lock held(mutex_);
        // This wait returns the value of the condition, so it is false only when a stop came while
        // the gate was shut. With the gate already open the run goes on, even if a stop was
        // requested.
        if (!changed_.wait(held, stop, [this] { return open_; })) throw CancellationError();
    }

    ManualClock& clock_;
    const Clock::Duration unit_;
    std::mutex mutex_;
    // The `_any` variant is needed because std::condition_variable has no wait that takes a stop
    // token.
    std::condition_variable_any changed_;
    // Guarded by mutex_, since the test and a measuring thread may both reach it.
    bool open_ = false;
};

class SModelStatusTest : public test::AppStateFixture {
protected:
    SModelStatusTest() {
        // Set before make(), so that the state is built with the virtual clock in place.
        clock = &virtualTime;
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        state = make();
        state->models().diagnostics().openForTesting = runs.opener();
    }
    ~SModelStatusTest() override {
        // A run still waiting at the gate is let through first, so it cannot hold up the end of
        // the state. The state is then destroyed while the clock, the gate and the base fixture
        // still exist.
        runs.open();
        state.reset();
    }

    // Sets the engine's status record to installed or missing.
    void install(ModelEngine engine, bool installed = true) {
        test::setModelStatus(*state, engine, installed);
        settle();
    }

    // Records a processor speed for the engine's current model, looked up at the time of the call,
    // and lets the control react.
    void record(ModelEngine engine, double figure, bool failed = false) {
        auto speed =
            test::speedOf(engine, SModelLine::model(state->ui(), state->models(), state->settings(), engine).id,
                          EngineDevice::cpu, figure, failed);
        speed.runs = failed ? 0 : 3;
        state->models().deviceSpeeds().record(speed);
        settle();
    }

    // Runs the work queued for the main thread, then Qt's pending events, which that work may have
    // added to. It does not wait for other threads; pump() does.
    void settle() {
        main->drain();
        QCoreApplication::processEvents();
    }

    bool pump(const std::function<bool()>& done) {
        // Real time, not the virtual clock, which moves only when a run finishes and would never
        // end a wait for a stuck one.
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < limit) {
            settle();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Declared before `runs`, which refers to it, and before `state`, so it is destroyed last of
    // the three.
    ManualClock virtualTime;
    // 1.2 s lies between the translation bounds of 1.0 and 2.5, so a measurement ends as "Fine".
    GatedRuns runs{virtualTime, 1200ms};
    std::unique_ptr<test::CountingState> state;
};

const std::vector<ModelEngine> statusEngines{ModelEngine::translation, ModelEngine::recognition, ModelEngine::voice};

TEST_F(SModelStatusTest, AMissingModelShowsTheDownloadControlAndAnUnmeasuredOneTheMeasureButton) {
    for (const auto engine : statusEngines) {
        const auto name = std::string(rawValue(engine));
        SCOPED_TRACE(name);
        SModelStatus status(state->ui(), state->models(), state->settings(), engine);
        EXPECT_NE(qobject_cast<SDownload*>(status.shown()), nullptr);
        EXPECT_EQ(status.pill(), nullptr);
        EXPECT_EQ(status.measureButton(), nullptr);

        // The control already exists, so it has to replace its content by itself when the status
        // changes.
        install(engine);
        auto* measure = status.measureButton();
        ASSERT_NE(measure, nullptr);
        EXPECT_EQ(measure->label().title, "Measure");
        EXPECT_EQ(measure->buttonStyle(), (AButtonStyle{AButtonStyle::Kind::secondary, AButtonStyle::Size::s}));
        // The name carries engine and model id, so the button of one row can be found among
        // several.
        EXPECT_EQ(
            measure->objectName().toStdString(),
            "measure." + name + "." + SModelLine::model(state->ui(), state->models(), state->settings(), engine).id);
        // The download control is no longer a child at all, not merely hidden.
        EXPECT_EQ(status.findChildren<SDownload*>().size(), 0U);

        // Gone again (deleted elsewhere): the download control once more.
        install(engine, false);
        EXPECT_NE(qobject_cast<SDownload*>(status.shown()), nullptr);
        EXPECT_EQ(status.measureButton(), nullptr);
    }
}

TEST_F(SModelStatusTest, TheMeasureButtonMeasuresTheModelWithASpinnerUntilItsPillShows) {
    install(ModelEngine::translation);
    SModelStatus status(state->ui(), state->models(), state->settings(), ModelEngine::translation);
    ASSERT_NE(status.measureButton(), nullptr);
    QTest::mouseClick(status.measureButton(), Qt::LeftButton);
    // The gate is shut, so the measurement cannot end during the checks that follow, however slow
    // the machine is.
    settle();
    const auto id = SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::translation).id;
    EXPECT_TRUE(state->models().diagnostics().measuring(ModelEngine::translation, id));
    ASSERT_NE(status.shown(), nullptr);
    EXPECT_EQ(status.shown()->objectName(), "s.mo.measuring");
    EXPECT_EQ(status.shown()->findChildren<Spinner*>().size(), 1U);
    EXPECT_EQ(status.measureButton(), nullptr);

    // Every run takes 1.2 s: fine for a translation model.
    runs.open();
    // The measurement finishes outside the test's control, so the pill has to be waited for; a
    // single settle() could come too early.
    ASSERT_TRUE(pump([&] { return status.pill() != nullptr; }));
    EXPECT_EQ(status.pill()->text(), "Fine");
    EXPECT_EQ(status.pill()->kind(), APill::Kind::warn);
    EXPECT_FALSE(state->models().diagnostics().measuring(ModelEngine::translation, id));
    const auto stored = state->models().deviceSpeeds().of(ModelEngine::translation, id, EngineDevice::cpu);
    ASSERT_TRUE(stored);
    // The runs take equal time, so an average and a median give the same 1.2.
    EXPECT_DOUBLE_EQ(stored->figure, 1.2);
}

// engine, figure, whether the record failed; the pill's text and kind, none for the measure button
struct RatingCase {
    ModelEngine engine;
    double figure;
    bool failed;
    // Null means that no pill is expected, only the measure button; `kind` is then not looked at.
    const char* text;
    APill::Kind kind;
};

TEST_F(SModelStatusTest, TheFigureIsRatedByItsEnginesBoundsTheBoundItselfRatedBetter) {
    using K = APill::Kind;
    const auto tr = ModelEngine::translation, rec = ModelEngine::recognition, voice = ModelEngine::voice;
    // Each upper bound belongs to the better rating: translation is fast up to 1.0 and fine up to
    // 2.5, so 1.0 is "Fast" and 1.01 "Fine". Recognition has 3.0 and 6.0, voice 1.0 and 2.0. The
    // failed cases come last, when each engine already has a good record that must give way.
    const std::vector<RatingCase> cases{
        {tr, 0.2, false, "Fast", K::ok},    {tr, 1.0, false, "Fast", K::ok},      {tr, 1.01, false, "Fine", K::warn},
        {tr, 2.5, false, "Fine", K::warn},  {tr, 2.51, false, "Slow", K::bad},    {rec, 3.0, false, "Fast", K::ok},
        {rec, 3.5, false, "Fine", K::warn}, {rec, 6.0, false, "Fine", K::warn},   {rec, 6.01, false, "Slow", K::bad},
        {voice, 1.0, false, "Fast", K::ok}, {voice, 2.0, false, "Fine", K::warn}, {voice, 2.01, false, "Slow", K::bad},
        {tr, 0.2, true, nullptr, K::neu},   {rec, 0, true, nullptr, K::neu},      {voice, 0, true, nullptr, K::neu}};
    for (const auto engine : statusEngines) install(engine);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.engine)) + " " + std::to_string(c.figure) + (c.failed ? " failed" : ""));
        // Built before the new record is written, so the case also proves that a live control
        // follows a change.
        SModelStatus status(state->ui(), state->models(), state->settings(), c.engine);
        record(c.engine, c.figure, c.failed);
        // Failure outweighs the figure: a translation record of 0.2 would be "Fast", yet it brings
        // back the measure button.
        if (c.text == nullptr) {
            EXPECT_EQ(status.pill(), nullptr);
            EXPECT_NE(status.measureButton(), nullptr);
            continue;
        }
        ASSERT_NE(status.pill(), nullptr);
        EXPECT_EQ(status.pill()->text(), c.text);
        EXPECT_EQ(status.pill()->kind(), c.kind);
    }
}

TEST_F(SModelStatusTest, ARecordOnAnotherModelOrDeviceLeavesTheMeasureButton) {
    install(ModelEngine::recognition);
    SModelStatus status(state->ui(), state->models(), state->settings(), ModelEngine::recognition);
    const auto id = SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::recognition).id;
    // This build offers the processor only.
    state->models().deviceSpeeds().record(test::speedOf(ModelEngine::recognition, id, EngineDevice::gpu, 1));
    // The right device but another model, so this record must not count either.
    state->models().deviceSpeeds().record(test::speedOf(ModelEngine::recognition, "other", EngineDevice::cpu, 1));
    settle();
    EXPECT_NE(status.measureButton(), nullptr);
    // Same engine, now with the current model and the processor: 1 is within the recognition bound
    // of 3.0, hence "Fast".
    record(ModelEngine::recognition, 1);
    ASSERT_NE(status.pill(), nullptr);
    EXPECT_EQ(status.pill()->text(), "Fast");
}

}  // namespace
}  // namespace tolvex
