/*
 * Checks how measured model speeds are rated and shown in the welcome window, without loading a
 * model or waiting in real time. The fixture hooks ModelDiagnostics so that each run it opens
 * moves the shared manual clock by a duration the test sets, which makes the resulting figure
 * exact. Tests fill `units` and `failing`, open the window at a step, and start a measurement
 * themselves or let the models step ask for one. Results are read from flow().statuses() and from
 * the named widgets. Work is waited for with pump(), which has to come before its results are
 * read.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "ModelFiles/DiagnosticsRun.hpp"
#include "PageKit/SModelLine.hpp"
#include "Tolvex/Onboarding/WelcomeFixture.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// A measurement by script: every unit of a model takes its time on the manual clock.
class ScriptedRun : public DiagnosticsRun {
public:
    // Keeps a reference to the fixture's clock and copies the rest, so a run keeps the duration
    // and the failure flag it was opened with.
    ScriptedRun(ManualClock& clock, Clock::Duration unit, bool fails) : clock_(clock), unit_(unit), fails_(fails) {}
    double scale() const override { return 1; }
    void run(int, std::stop_token) override {
        // Throws before the clock moves, so a failing model leaves no time behind that could pass
        // for a figure.
        if (fails_) throw std::runtime_error("the model did not load");
        // The whole cost of a unit is this step on the manual clock: a unit of 2500 ms is shown as
        // 2.5 seconds.
        clock_.advance(unit_);
    }
    void close() noexcept override {}

private:
    ManualClock& clock_;
    Clock::Duration unit_;
    bool fails_;
};

class WelcomeModels : public test::WelcomeFixture {
protected:
    // The hooks go in once the state is started and before a test opens the window, because the
    // models step may ask for a measurement as soon as it shows.
    void SetUp() override {
        state = make(welcomeEnvironment());
        start();
        ModelDiagnostics& diagnostics = state->models().diagnostics();
        // Both tables are read when a run is opened, so a test can change them between runs.
        // units.at() throws for an engine without an entry, so a test must give a duration for
        // every engine it lets be measured.
        diagnostics.openForTesting = [this](const DiagnosticsTarget& target, std::stop_token) {
            return std::make_unique<ScriptedRun>(clock, units.at(target.engine), failing.contains(target.engine));
        };
        // The engines' current models count as downloaded.
        diagnostics.downloadedForTesting = [this](ModelEngine engine) -> std::vector<ModelDiagnostics::Model> {
            // The voice never counts as downloaded, so a measurement that follows the downloads
            // has nothing to measure for it.
            if (engine == ModelEngine::voice) return {};
            return {SModelLine::model(state->ui(), state->models(), state->settings(), engine)};
        };
    }

    // Builds the target from the model the settings select at this moment. One model goes in and
    // the first target comes out, so the list must not be empty.
    DiagnosticsTarget target(ModelEngine engine) {
        return state->models()
            .diagnostics()
            .targets({SModelLine::model(state->ui(), state->models(), state->settings(), engine)})
            .front();
    }

    // Measures the current models of the engines now and waits for the figures.
    void measure(std::vector<ModelEngine> engines) {
        // The targets are collected first and measured in one call. `ended` is set whatever the
        // outcome, so a failed run ends the wait as well. A failed ASSERT leaves only this helper,
        // and the test that called it goes on.
        std::vector<DiagnosticsTarget> targets;
        for (const auto engine : engines) targets.push_back(target(engine));
        bool ended = false;
        state->models().diagnostics().measure(targets, [&](bool) { ended = true; });
        ASSERT_TRUE(pump([&] { return ended; }));
    }

    // Time per unit for each engine. An engine in `failing` still needs an entry here, because the
    // duration is looked up before the run is built.
    std::map<ModelEngine, Clock::Duration> units;
    std::set<ModelEngine> failing;
};

// A bound belongs to the better rating: translation at exactly 2.5 s is still a warning, and 100
// ns more is bad. Both print "2.5", so the rating must use the exact duration and not the rounded
// figure. The figures also show the rounding: 456 ms gives "0.46", 1 s gives "1.0" and 12.5 s
// gives "13".
TEST_F(WelcomeModels, FiguresAtTheLimitsAreRatedAsTheirBoundsSay) {
    using Kind = WelcomeSpeedStatus::Kind;
    open(WelcomeMode::local, WelcomeStep::finish);
    struct Case {
        ModelEngine engine;
        Clock::Duration unit;
        Kind kind;
        std::string figure;
    };
    for (const auto& c :
         {Case{ModelEngine::translation, 2500ms, Kind::warn, "2.5"},
          Case{ModelEngine::translation, 2'500'000'100ns, Kind::bad, "2.5"},
          Case{ModelEngine::translation, 1s, Kind::ok, "1.0"}, Case{ModelEngine::translation, 456ms, Kind::ok, "0.46"},
          Case{ModelEngine::recognition, 3s, Kind::ok, "3.0"}, Case{ModelEngine::recognition, 6s, Kind::warn, "6.0"},
          Case{ModelEngine::recognition, 12500ms, Kind::bad, "13"}}) {
        SCOPED_TRACE(std::string(rawValue(c.engine)) + " " + c.figure);
        // Cases for one engine follow each other in the same window, so every new measurement has
        // to replace the figure before it.
        units[c.engine] = c.unit;
        measure({c.engine});
        const auto status = flow().statuses().speedStatus(c.engine);
        EXPECT_EQ(status.form, WelcomeSpeedStatus::Form::rated);
        EXPECT_EQ(status.kind, c.kind);
        const auto speed = state->ui().t()("s.mo.speed." + std::string(rawValue(c.engine)), {{"sec", c.figure}});
        EXPECT_EQ(status.text, state->ui().t()("device.processor") + " · " + speed);
    }
}

TEST_F(WelcomeModels, TheSlowHintNamesTheSlowestModelWithItsRoundedFigure) {
    open(WelcomeMode::local, WelcomeStep::mode);
    // Nothing has been measured yet, so there is neither a hint nor a widget for one.
    EXPECT_FALSE(flow().statuses().slowHint());
    EXPECT_EQ(find("welcome.slowHint"), nullptr);
    struct Case {
        ModelEngine engine;
        Clock::Duration unit;
        std::string figure;
    };
    // The first result stays in place for the second case. Translation at 3.14 s gives the hint
    // alone, then recognition at 12.5 s is slower and takes it over.
    for (const auto& c :
         {Case{ModelEngine::translation, 3140ms, "3.1"}, Case{ModelEngine::recognition, 12500ms, "13"}}) {
        SCOPED_TRACE(c.figure);
        units[c.engine] = c.unit;
        measure({c.engine});
        const auto& t = state->ui().t();
        const auto model = SModelLine::model(state->ui(), state->models(), state->settings(), c.engine);
        const auto speed = t("device.speed." + std::string(rawValue(c.engine)),
                             {{"sec", c.figure}, {"device", t("device.processor")}});
        const auto hint = t("welcome.slowHint", {{"model", model.name}, {"speed", speed}});
        EXPECT_EQ(flow().statuses().slowHint(), hint);
        // The online card warns with it.
        EXPECT_EQ(shown("welcome.slowHint"), hint);
    }
}

TEST_F(WelcomeModels, TheModelsStepMeasuresOnceNoDownloadRunsAndThenRatesItsRows) {
    using After = ModelDiagnostics::AfterDownloads;
    // Three seconds is over translation's limit of 2.5 s and one second is well inside
    // recognition's, so the two rows must end with different ratings.
    units = {{ModelEngine::translation, 3s}, {ModelEngine::recognition, 1s}};
    WhisperModelStatus downloading;
    downloading.downloading = true;
    // Set before the window opens, so the models step finds a download running and has to wait.
    state->models().whisperStatus.set(downloading);
    open(WelcomeMode::local, WelcomeStep::models);
    ASSERT_NE(find("welcome.diagnostics"), nullptr);
    EXPECT_EQ(state->models().diagnostics().afterDownloads(), After::waiting);
    // One sleeper means the poll is now waiting on the manual clock. Advancing the clock earlier
    // could come before that sleep began, and the poll would not wake.
    ASSERT_TRUE(pump([&] { return clock.sleeperCount() == 1; }));
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::translation).form, WelcomeSpeedStatus::Form::waiting);
    EXPECT_EQ(shown("welcome.speed.pill", find("welcome.speed.translation")), state->ui().t()("welcome.waits"));

    // One poll later the recogniser still downloads: nothing is measured.
    clock.advance(2s);
    // The poll woke, found the download still running and went back to sleep, which is what makes
    // the checks below meaningful.
    ASSERT_TRUE(pump([&] { return clock.sleeperCount() == 1; }));
    EXPECT_EQ(state->models().diagnostics().afterDownloads(), After::waiting);
    // Translation itself is ready, yet it has no figure: one running download holds back the
    // measurement of every model.
    EXPECT_FALSE(
        state->models().deviceSpeeds().measured(ModelEngine::translation, target(ModelEngine::translation).model));

    // An empty status is no longer downloading, so the next poll, two seconds on, starts the
    // measurement.
    state->models().whisperStatus.set({});
    clock.advance(2s);
    ASSERT_TRUE(pump([&] { return state->models().diagnostics().afterDownloads() == After::done; }));
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::translation).kind, WelcomeSpeedStatus::Kind::bad);
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::recognition).kind, WelcomeSpeedStatus::Kind::ok);
    EXPECT_EQ(shown("welcome.speed.pill", find("welcome.speed.recognition")),
              flow().statuses().speedStatus(ModelEngine::recognition).text);
    // The slow translation model shows in the slow row once the measurement is done.
    auto* slow = find("welcome.diagSlow");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->findChild<KitLabel*>()->text(), *flow().statuses().slowHint());
}

// The states are read right after measure() and before any pump, so the first model has made no
// progress and the second is still queued. Both count as measuring at 0. The voice is not among
// the targets and keeps waiting.
TEST_F(WelcomeModels, ModelsMeasuredNowOrQueuedShowABarAndAPercentage) {
    units = {{ModelEngine::translation, 1s}, {ModelEngine::recognition, 1s}};
    open(WelcomeMode::local, WelcomeStep::finish);
    bool ended = false;
    state->models().diagnostics().measure({target(ModelEngine::translation), target(ModelEngine::recognition)},
                                          [&](bool) { ended = true; });
    const auto translation = flow().statuses().speedStatus(ModelEngine::translation);
    EXPECT_EQ(translation.form, WelcomeSpeedStatus::Form::measuring);
    EXPECT_EQ(translation.fraction, 0);
    const auto queued = flow().statuses().speedStatus(ModelEngine::recognition);
    EXPECT_EQ(queued.form, WelcomeSpeedStatus::Form::measuring);
    EXPECT_EQ(queued.fraction, 0);
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::voice).form, WelcomeSpeedStatus::Form::waiting);
    // The callback writes to a local variable, so the run has to end before the test leaves its
    // scope.
    ASSERT_TRUE(pump([&] { return ended; }));
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::recognition).form, WelcomeSpeedStatus::Form::rated);
}

TEST_F(WelcomeModels, SkipStopsTheMeasurementAndMovesToTheLastStep) {
    units = {{ModelEngine::translation, 1s}, {ModelEngine::recognition, 1s}};
    // A local model in use holds the run back, so that it is still under way when Skip comes.
    state->models().diagnostics().inUseForTesting = [] { return true; };
    open(WelcomeMode::local, WelcomeStep::models);
    // Starts as true, so the final check fails unless the callback arrives with false.
    bool measured = true;
    state->models().diagnostics().measure({target(ModelEngine::translation), target(ModelEngine::recognition)},
                                          [&](bool done) { measured = done; });
    settle();
    EXPECT_EQ(shown("welcome.speed.percent", find("welcome.speed.translation")), "0 %");
    EXPECT_EQ(shown("welcome.speed.percent", find("welcome.speed.recognition")), "0 %");
    EXPECT_TRUE(state->models().diagnostics().busy());
    ASSERT_TRUE(click("welcome.skip"));
    EXPECT_EQ(flow().step(), WelcomeStep::finish);
    EXPECT_TRUE(pump([&] { return !state->models().diagnostics().busy(); }));
    EXPECT_FALSE(measured);
    // A run that was stopped leaves no figure behind.
    EXPECT_FALSE(
        state->models().deviceSpeeds().measured(ModelEngine::translation, target(ModelEngine::translation).model));
}

TEST_F(WelcomeModels, AFailedMeasurementSaysSoAndItsRetryMeasuresAgain) {
    using Form = WelcomeSpeedStatus::Form;
    units = {{ModelEngine::translation, 1s}};
    // The run for translation throws, and measure() still returns because its callback comes after
    // a failure too.
    failing = {ModelEngine::translation};
    open(WelcomeMode::local, WelcomeStep::models);
    measure({ModelEngine::translation});
    settle();
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::translation).form, Form::failed);
    auto* row = find("welcome.speed.translation");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(shown("welcome.speed.pill", row), state->ui().t()("welcome.measureFailed"));

    // Cleared before the click: the retry opens a new run, and that run looks up `failing` again.
    failing.clear();
    auto* retry = find<QAbstractButton>("welcome.retry", row);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    ASSERT_TRUE(pump([&] { return flow().statuses().speedStatus(ModelEngine::translation).form == Form::rated; }));
}

TEST_F(WelcomeModels, ARowWaitsOnlyForWhatComesAndSaysWhatAFailedDownloadMeans) {
    using Form = WelcomeSpeedStatus::Form;
    using After = ModelDiagnostics::AfterDownloads;
    units = {{ModelEngine::translation, 1s}, {ModelEngine::recognition, 1s}};
    const auto& t = state->ui().t();
    WhisperModelStatus whisper;
    whisper.downloading = true;
    state->models().whisperStatus.set(whisper);
    SupertonicStatus voice;
    // The voice is installed, but the fixture's hook reports no voice model to measure. Its row
    // therefore waits at first and ends as unmeasured.
    voice.installed = true;
    state->models().supertonicStatus.set(voice);
    open(WelcomeMode::local, WelcomeStep::models);
    const auto row = [&](ModelEngine engine) { return find("welcome.speed." + std::string(rawValue(engine))); };
    // A download on its way, and a model measured once the downloads are done, wait.
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::recognition).form, Form::waiting);
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::voice).form, Form::waiting);
    EXPECT_EQ(find("welcome.speed.needs", row(ModelEngine::recognition)), nullptr);

    // A failed download will not be measured, and the row says what waits for it.
    whisper = {};
    whisper.error = "The server answered with an error (HTTP 404).";
    state->models().whisperStatus.set(whisper);
    settle();
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::recognition).form, Form::unmeasured);
    EXPECT_EQ(shown("welcome.speed.pill", row(ModelEngine::recognition)), t("welcome.notMeasured"));
    EXPECT_EQ(shown("welcome.speed.needs", row(ModelEngine::recognition)), t("welcome.needs.recognition"));
    EXPECT_NE(find<QAbstractButton>("welcome.retry", row(ModelEngine::recognition)), nullptr);

    // Once the measurement after the downloads is done, a model it could not measure is not measured.
    clock.advance(2s);
    // The failed download does not hold the measurement back: nothing is downloading any more, so
    // one poll is enough to reach done.
    ASSERT_TRUE(pump([&] { return state->models().diagnostics().afterDownloads() == After::done; }));
    EXPECT_EQ(flow().statuses().speedStatus(ModelEngine::voice).form, Form::unmeasured);
    // The voice is there and only lacks a figure, so the row has no line about what waits for it.
    EXPECT_EQ(find("welcome.speed.needs", row(ModelEngine::voice)), nullptr);
}

}  // namespace
}  // namespace tolvex
