/*
 * Exercises the pool's sharing, replacement, release and idle-stop rules without launching a
 * process or waiting in real time. The fixture hands the pool a factory that records every
 * configuration it is given, a hand-advanced clock and a hand-drained main queue. A test therefore
 * drives an idle stop in stages: release the last user, wait until the timer sleeps, advance the
 * clock, then run the main queue. A parameterised table covers short sequences of calls, and
 * separate tests cover timing, settings changes and pool destruction. The last test checks how the
 * idle minutes are read from settings.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// A main queue run by hand that also lets a test wait for work posted from other threads.
class WatchedMainQueue final : public MainQueue {
public:
    // The job is queued before it is counted. A thread woken by waitForPosts can then drain at
    // once and find the job; counting first would let it drain an empty queue.
    void post(std::function<void()> job) override {
        queue_.post(std::move(job));
        std::lock_guard lock(mutex_);
        ++posts_;
        posted_.notify_all();
    }
    // The count is the total since construction and draining does not lower it, so a second wait
    // needs a higher number. There is no timeout: a post that never comes hangs the test.
    void waitForPosts(std::size_t count) {
        std::unique_lock lock(mutex_);
        posted_.wait(lock, [&] { return posts_ >= count; });
    }
    std::size_t drain() { return queue_.drain(); }
    bool runUntil(const std::function<bool()>& done) { return queue_.runUntil(done); }

private:
    ManualMainQueue queue_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::size_t posts_ = 0;
};

// Servers here are never started: the pool itself starts nothing, and stopping a server that never ran is a no-op.
class WhisperServerPoolTest : public ::testing::Test {
protected:
    // The setting lambdas read the fixture's members on each call, so a test can change idle or
    // gpu after the pool exists. They capture this, so the pool must not outlive the fixture.
    std::shared_ptr<WhisperServerPool> makePool() {
        return std::make_shared<WhisperServerPool>([this] { return idle; }, [this] { return gpu; },
                                                   [this](const WhisperServerPool::Config& config) {
                                                       // One entry per factory call, so the size of made
                                                       // tells reuse from creation, and replaced servers
                                                       // stay counted.
                                                       made.push_back(config);
                                                       return std::make_shared<WhisperServer>(
                                                           config.binary, config.modelPath, config.vadPath,
                                                           [] { return 4; }, config.gpu, [] { return 0; });
                                                   },
                                                   clock, main);
    }

    // With the binary and VAD paths fixed, only the model name and the gpu flag can make two
    // acquisitions differ.
    std::shared_ptr<WhisperServer> acquire(WhisperServerPool& pool, const std::string& model = "tiny.bin") {
        return pool.acquire("/nowhere/whisper-server", model, "vad.bin");
    }

    // In minutes: 10 means a stop after 600 s without users, 0 a stop on the last release, and a
    // negative value no idle stop.
    int idle = 10;
    bool gpu = false;
    std::vector<WhisperServerPool::Config> made;
    ManualClock clock;
    std::shared_ptr<WatchedMainQueue> main = std::make_shared<WatchedMainQueue>();
};

enum class State { empty, busy, idle };

// Running here means that the pool holds a server, not that a process exists, since these servers
// are never started.
State stateOf(const WhisperServerPool& pool) {
    if (!pool.isRunning()) return State::empty;
    return pool.inUse() ? State::busy : State::idle;
}

enum class Step { acquire, acquireOtherModel, acquireOtherDevice, release, releaseOld, stop, settingsChanged };

// The expected state is checked once, after the last step; serversMade includes servers that were
// replaced or stopped.
struct Transition {
    const char* name;
    int idleSetting;
    std::vector<Step> steps;
    State expected;
    std::size_t serversMade;
};

class WhisperServerPoolStateTest : public WhisperServerPoolTest, public ::testing::WithParamInterface<Transition> {};

// In ReleaseOfReplacedLeavesUsers, the first acquire yields tiny.bin and the second replaces it
// with other.bin, which has one user. Releasing the old server must not lower that count: with an
// idle setting of 0 it would empty the pool instead of leaving it busy.
TEST_P(WhisperServerPoolStateTest, FollowsTheStateTable) {
    const auto& transition = GetParam();
    idle = transition.idleSetting;
    auto pool = makePool();
    std::shared_ptr<WhisperServer> first, current;
    for (auto step : transition.steps) {
        switch (step) {
            case Step::acquire:
                current = acquire(*pool);
                break;
            case Step::acquireOtherModel:
                current = acquire(*pool, "other.bin");
                break;
            case Step::acquireOtherDevice:
                gpu = !gpu;
                current = acquire(*pool);
                break;
            case Step::release:
                pool->release(current);
                break;
            case Step::releaseOld:
                pool->release(first);
                break;
            case Step::stop:
                pool->stop();
                break;
            case Step::settingsChanged:
                pool->settingsChanged();
                break;
        }
        // Set once, by the first acquisition, so releaseOld still refers to that server after
        // current has moved on.
        if (!first) first = current;
    }
    // Runs stops already posted, so one that should not exist would show. The clock never advances
    // here, so a 10 minute idle stop cannot fall due.
    main->drain();
    EXPECT_EQ(stateOf(*pool), transition.expected);
    EXPECT_EQ(made.size(), transition.serversMade);
}

using enum Step;
// ExtraReleasesStayAtZero guards against a negative count: if the two surplus releases took it to
// -2, the next acquire would reach only -1 and the server would not count as busy. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Transitions, WhisperServerPoolStateTest,
    ::testing::Values(
        Transition{"NewPoolIsEmpty", 10, {}, State::empty, 0},
        Transition{"AcquireMakesBusy", 10, {acquire}, State::busy, 1},
        Transition{"SameKeySharesOneServer", 10, {acquire, acquire}, State::busy, 1},
        Transition{"LastReleaseKeepsItIdle", 10, {acquire, release}, State::idle, 1},
        Transition{"NeverStopsWhenNegative", -1, {acquire, release}, State::idle, 1},
        Transition{"LastReleaseStopsAtZero", 0, {acquire, release}, State::empty, 1},
        Transition{"OneOfTwoReleasesStaysBusy", 0, {acquire, acquire, release}, State::busy, 1},
        Transition{"ExtraReleasesStayAtZero", 10, {acquire, release, release, release, acquire}, State::busy, 1},
        Transition{"StopWhileBusyEmpties", 10, {acquire, acquire, stop}, State::empty, 1},
        Transition{"StopWhileIdleEmpties", -1, {acquire, release, stop}, State::empty, 1},
        Transition{"IdleReacquiredIsBusy", 10, {acquire, release, acquire}, State::busy, 1},
        Transition{"OtherModelReplaces", 10, {acquire, acquireOtherModel}, State::busy, 2},
        Transition{"OtherDeviceReplaces", 10, {acquire, acquireOtherDevice}, State::busy, 2},
        Transition{"IdleOtherModelReplaces", -1, {acquire, release, acquireOtherModel}, State::busy, 2},
        Transition{"ReleaseOfReplacedLeavesUsers", 0, {acquire, acquireOtherModel, releaseOld}, State::busy, 2},
        Transition{"AcquireAfterStopMakesNew", 10, {acquire, stop, acquire}, State::busy, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The old server has two users when it is replaced. The new one must start at one user, not three,
// or the single release of fresh would leave the pool in use.
TEST_F(WhisperServerPoolTest, ReplacedServerRestartsTheCountAndItsReleaseOnlyEndsIt) {
    auto pool = makePool();
    auto old = acquire(*pool);
    acquire(*pool);
    auto fresh = acquire(*pool, "other.bin");
    EXPECT_NE(fresh, old);
    pool->release(old);  // the replaced server: users untouched
    EXPECT_TRUE(pool->inUse());
    pool->release(fresh);  // the one user of the new server
    EXPECT_FALSE(pool->inUse());
    EXPECT_TRUE(pool->isRunning());
}

// Changing gpu does nothing by itself; the next acquire compares the new value and makes a second
// server.
TEST_F(WhisperServerPoolTest, KeyReadsTheDeviceAtAcquisition) {
    auto pool = makePool();
    auto server = acquire(*pool, "tiny.bin");
    EXPECT_EQ(acquire(*pool, "tiny.bin"), server);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(made[0].gpu);

    gpu = true;
    auto onGpu = acquire(*pool, "tiny.bin");
    EXPECT_NE(onGpu, server);
    EXPECT_TRUE(onGpu->gpu());
    EXPECT_TRUE(made.back().gpu);
}

TEST_F(WhisperServerPoolTest, SettingsChangedAppliesOnlyWithoutUsers) {
    idle = -1;
    auto pool = makePool();
    auto server = acquire(*pool);
    idle = 0;
    pool->settingsChanged();  // in use: nothing yet
    EXPECT_TRUE(pool->inUse());
    // The new setting is already visible here, although the server stays until its user leaves.
    EXPECT_FALSE(pool->keepsLoaded());
    pool->release(server);  // the last release applies the new value
    EXPECT_FALSE(pool->isRunning());

    idle = -1;
    server = acquire(*pool);
    pool->release(server);
    EXPECT_TRUE(pool->isRunning());
    EXPECT_TRUE(pool->keepsLoaded());
    // With no users left, settingsChanged itself must stop the server, as no later release will.
    idle = 0;
    pool->settingsChanged();
    EXPECT_FALSE(pool->isRunning());
}

TEST_F(WhisperServerPoolTest, ReleaseOfNothingChangesNothing) {
    auto pool = makePool();
    pool->release(nullptr);
    EXPECT_FALSE(pool->isRunning());
    auto server = acquire(*pool);
    // The pool has one user now, so counting a null release would wrongly make it idle.
    pool->release(nullptr);
    EXPECT_TRUE(pool->inUse());
}

TEST_F(WhisperServerPoolTest, IdleStopAfterTheSetMinutes) {
    auto pool = makePool();
    auto server = acquire(*pool);
    acquire(*pool);
    pool->release(server);
    pool->release(server);  // two releases, one idle stop
    // The timer must be sleeping before the clock moves, so that its 600 s run from the release.
    clock.waitForSleepers(1);
    EXPECT_EQ(clock.sleeperCount(), 1u);

    // One second short of 10 minutes: the timer must still be asleep and the server kept.
    clock.advance(599s);
    clock.waitForSleepers(1);
    main->drain();
    EXPECT_TRUE(pool->isRunning());

    clock.advance(1s);
    EXPECT_TRUE(main->runUntil([&] { return !pool->isRunning(); }));
}

// The first stop is due at 600 s. Reacquiring and releasing at 300 s moves it to 900 s, so the
// server must survive 600 s and end at 900 s.
TEST_F(WhisperServerPoolTest, ReacquiringCancelsTheIdleStop) {
    auto pool = makePool();
    auto server = acquire(*pool);
    pool->release(server);
    clock.waitForSleepers(1);
    clock.advance(300s);
    acquire(*pool);
    pool->release(server);  // a new idle stop, due 600 s from now
    clock.waitForSleepers(1);
    clock.advance(300s);  // the first stop would have been due here
    clock.waitForSleepers(1);
    main->drain();
    EXPECT_TRUE(pool->isRunning());
    clock.advance(300s);
    EXPECT_TRUE(main->runUntil([&] { return !pool->isRunning(); }));
}

TEST_F(WhisperServerPoolTest, IdleStopAlreadyDueIsCancelledByAnAcquisition) {
    auto pool = makePool();
    auto server = acquire(*pool);
    pool->release(server);
    clock.waitForSleepers(1);
    clock.advance(600s);
    // Without this wait the drain below could come before the stop was posted, and the test would
    // pass without meeting the late stop.
    main->waitForPosts(1);  // the timer has fired; its stop waits for the main thread
    EXPECT_EQ(acquire(*pool), server);
    main->drain();
    EXPECT_TRUE(pool->inUse());
}

TEST_F(WhisperServerPoolTest, PendingIdleStopDoesNotOutliveThePool) {
    auto pool = makePool();
    auto server = acquire(*pool);
    // A weak pointer sees whether the server is freed without keeping it alive; the test's own
    // reference is dropped below for the same reason.
    const std::weak_ptr<WhisperServer> watched = server;
    pool->release(server);
    server.reset();
    clock.waitForSleepers(1);
    pool.reset();
    clock.advance(600s);
    main->drain();  // nothing left to run against a destroyed pool
    EXPECT_TRUE(watched.expired()) << "the idle stop kept the server alive after its pool";
    EXPECT_EQ(made.size(), 1u);
}

// Missing or non-numeric values give 10, so the string "5" is not parsed. Numbers are rounded and
// then limited to -1 through 10080: 2.5 becomes 3, -5 becomes -1 and 20000 becomes 10080.
TEST(WhisperIdleMinutesTest, ReadsTheSettingClamped) {
    struct Case {
        SettingsMap values;
        int expected;
    };
    for (const auto& [values, expected] : std::vector<Case>{{{}, 10},
                                                            {{{"whisperIdleMinutes", 0}}, 0},
                                                            {{{"whisperIdleMinutes", -1}}, -1},
                                                            {{{"whisperIdleMinutes", -5}}, -1},
                                                            {{{"whisperIdleMinutes", 30}}, 30},
                                                            {{{"whisperIdleMinutes", 2.5}}, 3},
                                                            {{{"whisperIdleMinutes", 20000}}, 10080},
                                                            {{{"whisperIdleMinutes", "5"}}, 10}}) {
        // A new folder per case keeps one case's config.json from reaching the next.
        const test::TempDir folder;
        const SettingsStore settings(folder / "config.json", values, std::make_shared<MemorySecrets>(),
                                     std::make_shared<MemorySecrets>());
        EXPECT_EQ(whisperIdleMinutes(settings), expected) << nlohmann::json(values).dump();
    }
}

}  // namespace
}  // namespace tolvex
