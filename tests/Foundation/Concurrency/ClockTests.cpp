#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

TEST(ManualClock, AnHourLongSleepEndsWhenTimeIsAdvanced) {
    ManualClock clock;
    const auto start = clock.now();
    auto sleeper = Task<Clock::Instant>::spawn([&](std::stop_token stop) {
        clock.sleepFor(1h, stop);
        return clock.now();
    });
    clock.waitForSleepers(1);
    clock.advance(59min);
    EXPECT_FALSE(sleeper.done());
    EXPECT_EQ(clock.sleeperCount(), 1u);
    clock.advance(1min);
    EXPECT_EQ(sleeper.get(), start + 1h);
}

TEST(ManualClock, WakesSleepersAsTheirDeadlinesAreReached) {
    ManualClock clock;
    const auto start = clock.now();
    std::vector<Task<void>> sleepers;
    for (auto deadline : {3s, 1s, 2s, 2s})
        sleepers.push_back(
            Task<void>::spawn([&clock, at = start + deadline](std::stop_token stop) { clock.sleepUntil(at, stop); }));
    clock.waitForSleepers(4);

    struct Step {
        Clock::Duration advance;
        std::vector<bool> ended;  // per sleeper, after the step
    };
    const std::vector<Step> steps = {
        {500ms, {false, false, false, false}},
        {500ms, {false, true, false, false}},
        {1s, {false, true, true, true}},
        {1h, {true, true, true, true}},
    };
    for (const auto& step : steps) {
        clock.advance(step.advance);
        for (std::size_t index = 0; index < sleepers.size(); ++index) {
            if (step.ended[index]) {
                if (!sleepers[index].done()) sleepers[index].get();  // a sleeper still asleep would hang here
            } else {
                EXPECT_FALSE(sleepers[index].done()) << "sleeper " << index << " woke early";
            }
        }
    }
}

TEST(ManualClock, WaitForSleepersCountsOnlyDeadlinesAhead) {
    // A loop that sleeps again right after waking must be seen asleep anew before each advance.
    ManualClock clock;
    auto ticker = Task<int>::spawn([&](std::stop_token stop) {
        int ticks = 0;
        for (; ticks < 3; ++ticks) clock.sleepFor(1s, stop);
        return ticks;
    });
    for (int tick = 0; tick < 3; ++tick) {
        clock.waitForSleepers(1);
        clock.advance(1s);
    }
    EXPECT_EQ(ticker.get(), 3);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(ManualClock, DateMovesWithTimeAndCanBeSetAlone) {
    ManualClock clock(std::chrono::sys_days{std::chrono::year{2024} / 2 / 29});
    const auto start = clock.now();
    clock.advance(90min);
    EXPECT_EQ(clock.date(), std::chrono::sys_days{std::chrono::year{2024} / 2 / 29} + 90min);
    clock.setDate(std::chrono::sys_days{std::chrono::year{2030} / 1 / 1});
    EXPECT_EQ(clock.date(), std::chrono::sys_days{std::chrono::year{2030} / 1 / 1});
    EXPECT_EQ(clock.now(), start + 90min);
    EXPECT_THROW(clock.advance(-1s), std::invalid_argument);
}

TEST(ManualClock, DeadlineAlreadyReachedReturnsAtOnce) {
    ManualClock clock;
    clock.sleepUntil(clock.now(), {});
    clock.sleepFor(-1s, {});
    EXPECT_TRUE(clock.waitUntil(clock.now() - 1s, {}));
}

// Both clocks must honour stop: before the sleep, and promptly during an hour-long one.
class ClockCancellation : public testing::TestWithParam<bool> {
protected:
    Clock& clock() { return GetParam() ? static_cast<Clock&>(manual_) : Clock::real(); }
    ManualClock manual_;
};

TEST_P(ClockCancellation, StopBeforeSleepingThrowsAtOnce) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source source;
#pragma GCC diagnostic pop
    source.request_stop();
    EXPECT_THROW(clock().sleepFor(1h, source.get_token()), CancellationError);
    EXPECT_THROW(clock().sleepUntil(clock().now() - 1s, source.get_token()), CancellationError);
    EXPECT_FALSE(clock().waitUntil(clock().now() + 1h, source.get_token()));
}

TEST_P(ClockCancellation, StopWakesAnHourLongSleep) {
    auto sleeper = Task<void>::spawn([&](std::stop_token stop) { clock().sleepFor(1h, stop); });
    if (GetParam()) manual_.waitForSleepers(1);
    sleeper.cancel();
    EXPECT_THROW(sleeper.get(), CancellationError);
    EXPECT_EQ(manual_.sleeperCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(RealAndManual, ClockCancellation, testing::Bool(),
                         [](const auto& info) { return info.param ? "Manual" : "Real"; });

TEST(RealClock, SleepsAtLeastTheDuration) {
    auto& clock = Clock::real();
    const auto start = clock.now();
    clock.sleepFor(20ms, {});
    EXPECT_GE(clock.now() - start, 20ms);
    EXPECT_TRUE(clock.waitUntil(clock.now() + 1ms, {}));
    EXPECT_LE(std::chrono::abs(clock.date() - std::chrono::system_clock::now()), 1min);
}

}  // namespace
}  // namespace tolvex
