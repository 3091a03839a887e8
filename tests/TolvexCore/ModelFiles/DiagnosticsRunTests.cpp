/*
 * Drives DeviceDiagnostics::run with a scripted model, so that a whole speed check takes no real
 * time and gives exact figures. A test fills scripts by target key and calls check, whose open
 * callback hands out a FakeRun. Opening and running advance the shared manual clock by the
 * scripted seconds, and the durations in the records come from that clock. Progress, log lines,
 * run indices and closes gather in the fixture, where the tests compare them with worked-out
 * values. A target needs its script before check reaches it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "ModelFiles/DiagnosticsRun.hpp"
#include "ModelFiles/LocalCapacity.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// The log names a failure by its exception type without the namespace, so this type's name is part
// of the log lines expected below.
struct EngineCrashed : std::exception {};

// Scripts hold fractions such as 0.75 s, so the value stays a double here and the callers cast it
// to the clock's own tick.
std::chrono::duration<double> seconds(double value) { return std::chrono::duration<double>(value); }

// How the fake model behaves for one target.
struct Script {
    // Factor from the median time to the recorded figure: scale 0.5 and a median of 2 s give 1.0.
    double scale = 1;
    // Passes on the clock after onOpen has returned, so an open that throws takes no time.
    double loadSeconds = 0;
    // Must hold at least one value, because the lookup in FakeRun::run uses size() - 1.
    std::vector<double> durations{1};          // seconds per run index; the last one repeats
    std::function<void()> onOpen;              // may throw
    std::function<void(int index)> duringRun;  // may throw
};

class DiagnosticsRunTest : public testing::Test {
protected:
    // Keeps a reference to the fixture and looks its script up by key at each call, so a script
    // must stay in the map while its run is in use.
    class FakeRun : public DiagnosticsRun {
    public:
        FakeRun(DiagnosticsRunTest& test, std::string key) : test_(test), key_(std::move(key)) {}

        double scale() const override { return script().scale; }

        // The call is noted before duringRun, so a run that throws still shows up in calls, but
        // the clock does not move for it.
        void run(int index, std::stop_token) override {
            test_.measuringSeen.push_back(LocalCapacity::measuring());
            test_.calls[key_].push_back(index);
            if (script().duringRun) script().duringRun(index);
            const auto& durations = script().durations;
            // With durations {5, 2}, index 0 takes 5 s, and index 1 and those after it take 2 s.
            test_.clock.advance(std::chrono::duration_cast<Clock::Duration>(
                seconds(durations[std::min<std::size_t>(std::size_t(index), durations.size() - 1)])));
        }

        // Counting here shows that an opened run is closed once, also when one of its runs throws.
        void close() noexcept override { ++test_.closes[key_]; }

    private:
        const Script& script() const { return test_.scripts.at(key_); }

        DiagnosticsRunTest& test_;
        std::string key_;
    };

    // Runs the check with the fixture's store and clock. The callbacks capture the fixture by
    // this, and the default stop token can never be stopped.
    std::vector<DeviceSpeed> check(const std::vector<DiagnosticsTarget>& targets, std::stop_token stop = {}) {
        auto open = [this](const DiagnosticsTarget& target, std::stop_token) -> std::unique_ptr<DiagnosticsRun> {
            measuringSeen.push_back(LocalCapacity::measuring());
            // at() throws std::out_of_range for a target without a script instead of quietly
            // adding a default one.
            const auto& script = scripts.at(target.key());
            if (script.onOpen) script.onOpen();
            clock.advance(std::chrono::duration_cast<Clock::Duration>(seconds(script.loadSeconds)));
            return std::make_unique<FakeRun>(*this, target.key());
        };
        auto onProgress = [this](const DiagnosticsProgress& report) {
            progress.push_back(report);
            // Lets a report cost time, as a slow listener would; zero unless a test sets
            // progressTakes.
            clock.advance(progressTakes);
        };
        auto onLog = [this](const std::string& line) { log.push_back(line); };
        return DeviceDiagnostics::run(targets, open, store, "2.3.4", onProgress, clock, onLog, std::move(stop));
    }

    std::vector<int> doneValues() const {
        std::vector<int> done;
        for (const auto& report : progress) done.push_back(report.done);
        return done;
    }

    // indices(4) is {0, 1, 2, 3}: run indices count up from zero through warm-up and timed runs
    // without a gap.
    static std::vector<int> indices(int count) {
        std::vector<int> all(std::size_t(count), 0);
        for (int i = 0; i < count; ++i) all[std::size_t(i)] = i;
        return all;
    }

    ManualClock clock;
    DeviceSpeedStore store;
    std::map<std::string, Script> scripts;
    // Time that passes on the clock within each progress report.
    Clock::Duration progressTakes{0};
    std::vector<DiagnosticsProgress> progress;
    std::vector<std::string> log;
    std::map<std::string, std::vector<int>> calls;
    std::map<std::string, int> closes;
    // One entry for each open and each run, in the order they happened: whether the measuring flag
    // was up at that moment.
    std::vector<bool> measuringSeen;
};

const DiagnosticsTarget recognitionCpu{ModelEngine::recognition, "base", "Base", EngineDevice::cpu};
const DiagnosticsTarget recognitionGpu{ModelEngine::recognition, "base", "Base", EngineDevice::gpu};
const DiagnosticsTarget translationGpu{ModelEngine::translation, "gemma", "Gemma", EngineDevice::gpu};
const DiagnosticsTarget voiceGpu{ModelEngine::voice, "v1", "Voice", EngineDevice::gpu};

// Run 0 is not timed. On the GPU, runs are warm-up until one takes at least two thirds of the time
// of the run before it; that run is already the first timed one. After three warm-ups the timing
// starts regardless. Recognition times three runs, the other engines five, and the figure is the
// scale times their median.
TEST_F(DiagnosticsRunTest, WarmUpTimedRunsAndProgressOfOneTarget) {
    struct Case {
        const char* name;
        DiagnosticsTarget target;
        std::vector<double> durations;
        int runCalls;
        // One report before the open, one after each run, and a closing one that jumps to the
        // target's full units, which skips the warm-ups that were not needed: 6, then 8.
        std::vector<int> done;
        double median;
        int runs;
    };
    // Durations {10, 7, 1, 2, 3, 4} settle at 10 / 7 = 1.43, so 7, 1, 2, 3, 4 are timed and the
    // median is 3. With {27, 9, 3, 1, 1, 2, 2, 5} each of the first three ratios is 3, so timing
    // starts at index 3 with 1, 1, 2, 2, 5 and the median is 2.
    const Case cases[] = {
        {"cpu recognition: no warm-up", recognitionCpu, {5, 2, 4, 3}, 4, {0, 1, 2, 3, 4, 4}, 3, 3},
        {"gpu settles at its first warm-up", translationGpu, {10, 7, 1, 2, 3, 4}, 6, {0, 1, 2, 3, 4, 5, 6, 8}, 3, 5},
        {"gpu settles at exactly 1.5 times", translationGpu, {3, 2, 2, 2, 2, 2}, 6, {0, 1, 2, 3, 4, 5, 6, 8}, 2, 5},
        {"gpu settles at its third run", voiceGpu, {20, 10, 7, 1, 2, 3, 4}, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 5},
        {"gpu voice never settles", voiceGpu, {27, 9, 3, 1, 1, 2, 2, 5}, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 2, 5},
        {"gpu recognition never settles", recognitionGpu, {27, 9, 3, 1, 2, 3}, 6, {0, 1, 2, 3, 4, 5, 6, 6}, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all cases, so what is compared whole must be emptied first.
        // The store is kept: a later case of the same target has to replace the earlier record.
        progress.clear();
        calls.clear();
        scripts[c.target.key()] = {2.5, 1.25, c.durations, {}, {}};

        auto results = check({c.target});

        EXPECT_EQ(calls[c.target.key()], indices(c.runCalls));
        EXPECT_EQ(doneValues(), c.done);
        for (const auto& report : progress) {
            EXPECT_EQ(report.total, DeviceDiagnostics::units(c.target));
            EXPECT_EQ(report.current, c.target);
        }
        // clock.date() still equals the date in the record, since nothing moves the manual clock
        // after the last run while reports take no time.
        DeviceSpeed expected{c.target.engine, c.target.model, c.target.device, 2.5 * c.median, false, clock.date(),
                             "2.3.4",         1.25,           c.runs};
        EXPECT_EQ(results, std::vector<DeviceSpeed>{expected});
        EXPECT_EQ(store.of(c.target.engine, c.target.model, c.target.device), expected);
    }
}

// The units add up to one total: 4 for recognition on the CPU and 8 for each of the two GPU
// targets, 20 together. Translation needs six runs of its eight units, hence the step from 10 to
// 12.
TEST_F(DiagnosticsRunTest, TargetsFollowEachOtherWithTheirOwnShareOfProgress) {
    scripts[recognitionCpu.key()] = {0.5, 3, {4, 2, 2, 2}, {}, {}};
    scripts[translationGpu.key()] = {1, 0.75, {10, 7, 1, 2, 3, 4}, {}, {}};
    scripts[voiceGpu.key()] = {1, 2, {27, 9, 3, 1, 1, 2, 2, 5}, {}, {}};

    auto results = check({recognitionCpu, translationGpu, voiceGpu});

    EXPECT_EQ(doneValues(), (std::vector<int>{0,  1,  2,  3,  4,  4,                      // recognition on the CPU
                                              4,  5,  6,  7,  8,  9,  10, 12,             // translation settles early
                                              12, 13, 14, 15, 16, 17, 18, 19, 20, 20}));  // voice never settles
    std::vector<std::string> current;
    for (const auto& report : progress) {
        EXPECT_EQ(report.total, 20);
        current.push_back(report.current->key());
    }
    // Recognition makes six reports (0 to 5) and translation eight (6 to 13). A target's first
    // report repeats the count its predecessor closed with, so only the current target tells them
    // apart.
    EXPECT_EQ(current[5], recognitionCpu.key());
    EXPECT_EQ(current[6], translationGpu.key());
    EXPECT_EQ(current[14], voiceGpu.key());

    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(store.all(), results);
    EXPECT_EQ(log, (std::vector<std::string>{"diagnostics: recognition/base/cpu: 1.0 (load 3.0 s, 3 runs)",
                                             "diagnostics: translation/gemma/gpu: 3.0 (load 0.75 s, 5 runs)",
                                             "diagnostics: voice/v1/gpu: 2.0 (load 2.0 s, 5 runs)"}));
    EXPECT_EQ(closes,
              (std::map<std::string, int>{{recognitionCpu.key(), 1}, {translationGpu.key(), 1}, {voiceGpu.key(), 1}}));
}

// A run of 2 s and a report of 1 s give 3.0. The load time stays at 0.5 s, so the report before
// the open must be over when the load starts to be timed.
TEST_F(DiagnosticsRunTest, TheTimeAProgressReportTakesCountsIntoTheRun) {
    progressTakes = 1s;
    scripts[recognitionCpu.key()] = {1, 0.5, {2}, {}, {}};
    auto results = check({recognitionCpu});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].figure, 3.0);
    EXPECT_EQ(results[0].loadSeconds, 0.5);
}

// Failures in open and in the middle of the runs both leave a zeroed record, and the check moves
// on. The units are 6, 8 and 4, so a failed target still closes at its full share: 6, then 14,
// then 18.
TEST_F(DiagnosticsRunTest, AFailingTargetIsRecordedAsFailedAndTheCheckGoesOn) {
    const DiagnosticsTarget broken{ModelEngine::translation, "broken", "Broken", EngineDevice::cpu};
    scripts[broken.key()] = {1, 5, {1}, [] { throw std::runtime_error("no such model"); }, {}};
    // The load and runs 0 and 1 succeed before this throws, yet the record keeps neither the 5 s
    // of loading nor the two runs.
    scripts[voiceGpu.key()] = {1, 5, {1}, {}, [](int index) {
                                   if (index == 2) throw EngineCrashed();
                               }};
    scripts[recognitionCpu.key()] = {1, 0.5, {2}, {}, {}};

    auto results = check({broken, voiceGpu, recognitionCpu});

    EXPECT_EQ(log, (std::vector<std::string>{
                       "diagnostics: translation/broken/cpu failed: runtime_error",
                       "diagnostics: translation/broken/cpu: failed",
                       "diagnostics: voice/v1/gpu failed: EngineCrashed",
                       "diagnostics: voice/v1/gpu: failed",
                       "diagnostics: recognition/base/cpu: 2.0 (load 0.5 s, 3 runs)",
                   }));
    ASSERT_EQ(results.size(), 3u);
    for (const auto& failed : {results[0], results[1]}) {
        EXPECT_TRUE(failed.failed);
        EXPECT_EQ(failed.figure, 0);
        EXPECT_EQ(failed.loadSeconds, 0);
        EXPECT_EQ(failed.runs, 0);
        EXPECT_EQ(failed.appVersion, "2.3.4");
    }
    // A failed record counts as measured too.
    EXPECT_TRUE(store.measured(ModelEngine::translation, "broken"));
    EXPECT_FALSE(results[2].failed);
    EXPECT_EQ(doneValues(), (std::vector<int>{0, 6, 6, 7, 8, 14, 14, 15, 16, 17, 18, 18}));
    // The broken target has no entry, because its open threw before there was a run to close.
    EXPECT_EQ(closes, (std::map<std::string, int>{{voiceGpu.key(), 1}, {recognitionCpu.key(), 1}}));
}

// A CancellationError ends the check wherever it comes from, and so does another error once stop
// was requested. The interrupted target leaves neither a record nor a log line.
TEST_F(DiagnosticsRunTest, CancellationEndsTheCheckButKeepsFinishedRecords) {
    struct Case {
        const char* name;
        std::function<void(int index, std::stop_source& stop)> duringSecond;
        bool openThrows;
    };
    const Case cases[] = {
        {"a run throws CancellationError",
         [](int index, std::stop_source&) {
             if (index == 1) throw CancellationError();
         },
         false},
        {"a run fails after stop was requested",
         [](int index, std::stop_source& stop) {
             if (index == 1) {
                 stop.request_stop();
                 throw EngineCrashed();
             }
         },
         false},
        {"open throws CancellationError", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the record of the preceding case would satisfy the check of measured()
        // below.
        store.forget(ModelEngine::recognition, "base");
        progress.clear();
        log.clear();
        closes.clear();
        std::stop_source stop;
        scripts[recognitionCpu.key()] = {1, 0, {1}, {}, {}};
        // Replaces the whole script, which also drops the callback of the preceding case with its
        // reference to that case's stop source.
        scripts[voiceGpu.key()] = {1, 0, {1}, nullptr, nullptr};
        if (c.openThrows)
            scripts[voiceGpu.key()].onOpen = [] { throw CancellationError(); };
        else
            scripts[voiceGpu.key()].duringRun = [&](int index) { c.duringSecond(index, stop); };

        // translationGpu has no script and needs none, since the check must end before opening it.
        EXPECT_THROW(check({recognitionCpu, voiceGpu, translationGpu}, stop.get_token()), CancellationError);

        EXPECT_EQ(store.all().size(), 1u);
        EXPECT_TRUE(store.measured(ModelEngine::recognition, "base"));
        EXPECT_EQ(log.size(), 1u);  // the first target's line only
        EXPECT_EQ(progress.back().current, voiceGpu);
        // Recognition on the CPU fills 4 units; the one voice run that succeeds makes it 5.
        EXPECT_EQ(progress.back().done, c.openThrows ? 4 : 5);
        EXPECT_EQ(closes[voiceGpu.key()], c.openThrows ? 0 : 1);
        // The flag must come down on the way out through an exception as well, or later work would
        // still pass for measuring.
        EXPECT_FALSE(LocalCapacity::measuring());
    }
}

TEST_F(DiagnosticsRunTest, StopIsNoticedAtTheStartOfEachTarget) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source stop;
#pragma GCC diagnostic pop
    stop.request_stop();
    EXPECT_THROW(check({recognitionCpu}, stop.get_token()), CancellationError);
    // Stop is noticed before the first report and before open, so the target needs no script here.
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(calls.empty());

    // A run that ignores a stop requested during the last target finishes it, and the check returns.
    std::stop_source late;
    scripts[recognitionCpu.key()] = {1, 0, {1}, {}, {}};
    scripts[voiceGpu.key()] = {1, 0, {1}, {}, [&](int) { late.request_stop(); }};
    auto results = check({recognitionCpu, voiceGpu}, late.get_token());
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(store.all().size(), 2u);
    // 4 units of recognition and 8 of voice, although stop was requested during voice's first run.
    EXPECT_EQ(progress.back().done, 12);

    // With a target after it, the check ends there.
    std::stop_source middle;
    scripts[voiceGpu.key()].duringRun = [&](int) { middle.request_stop(); };
    EXPECT_THROW(check({voiceGpu, recognitionCpu, translationGpu}, middle.get_token()), CancellationError);
    // One close from the check before and one from this check, which finished voice before it
    // ended at the next target.
    EXPECT_EQ(closes[voiceGpu.key()], 2);
}

// An empty list of targets gives no records and no reports. Otherwise the flag is up during open
// and runs, and LocalCapacity drops what is recorded meanwhile.
TEST_F(DiagnosticsRunTest, RunsWithTheMeasuringFlagSoItsWorkIsNoStrain) {
    EXPECT_TRUE(check({}).empty());
    EXPECT_TRUE(progress.empty());

    ManualClock capacityClock;
    LocalCapacity capacity(capacityClock);
    // Reported from inside each run; the empty medians below show that none of it was kept.
    scripts[recognitionCpu.key()] = {1, 0, {1}, {}, [&](int) { capacity.recordRecognition(20, 2); }};
    scripts[voiceGpu.key()] = {1, 0, {1}, [] { throw EngineCrashed(); }, {}};
    check({recognitionCpu, voiceGpu});

    EXPECT_EQ(measuringSeen, std::vector<bool>(6, true));  // open and four runs, then the failing open
    EXPECT_FALSE(LocalCapacity::measuring());
    EXPECT_TRUE(capacity.medians().empty());
}

// A total of zero or less gives 0 instead of a division, 9 of 8 is capped at 1, and 2 of 8 is
// 0.25.
TEST(DiagnosticsProgress, Share) {
    EXPECT_EQ((DiagnosticsProgress{3, 0, std::nullopt}.share()), 0);
    EXPECT_EQ((DiagnosticsProgress{3, -2, std::nullopt}.share()), 0);
    EXPECT_EQ((DiagnosticsProgress{9, 8, voiceGpu}.share()), 1);
    EXPECT_EQ((DiagnosticsProgress{2, 8, voiceGpu}.share()), 0.25);
}

}  // namespace
}  // namespace tolvex
