/*
 * Checks that withTimeout gives back the work's value or exception, TimeoutError at the deadline,
 * or CancellationError when the caller's token is stopped. The deadline and the work's sleep share
 * one ManualClock, so hours pass without real waiting. On timeout or cancellation the child is
 * stopped and awaited before the call returns, which lets the tests read childSawStop right after
 * get.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Concurrency/WithTimeout.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

struct TimedWorkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WithTimeout : public testing::Test {
protected:
    // Work that sleeps an hour on the manual clock and records whether it saw its stop.
    auto hourLongWork() {
        // The work refers to the fixture through this, so it must end before the test does;
        // withTimeout ensures that by awaiting the child.
        return [this](std::stop_token stop) -> int {
            try {
                clock.sleepFor(1h, stop);
            } catch (const CancellationError&) {
                childSawStop = true;
                // The work ends with CancellationError, yet on a timeout the caller must still see
                // TimeoutError.
                throw;
            }
            return 1;
        };
    }

    ManualClock clock;
    // Atomic because the child's thread writes it and the test's thread reads it.
    std::atomic<bool> childSawStop = false;
};

TEST_F(WithTimeout, ReturnsTheWorksValueInTime) {
    auto context = TaskContext::current();
    context.feature = "summary";
    TaskContext::Scope scope(context);
    // value() throws if the caller's context did not reach the work, so a lost context fails the
    // test.
    EXPECT_EQ(withTimeout(clock, 1s, [](std::stop_token) { return TaskContext::current().feature.value(); }, {}),
              "summary");
    EXPECT_EQ(*withTimeout(clock, 1s, [](std::stop_token) { return std::make_unique<int>(3); }, {}), 3);
}

TEST_F(WithTimeout, RethrowsTheWorksException) {
    EXPECT_THROW(withTimeout(clock, 1s, [](std::stop_token) -> int { throw TimedWorkError("bad"); }, {}),
                 TimedWorkError);
}

TEST_F(WithTimeout, TimesOutInVirtualTimeAndStopsTheChildFirst) {
    auto caller = Task<int>::spawn([&](std::stop_token stop) { return withTimeout(clock, 10s, hourLongWork(), stop); });
    // Were time moved before the deadline is taken, 9 s + 1 s would no longer reach it.
    clock.waitForSleepers(2);  // the caller's deadline and the child's sleep
    clock.advance(9s);
    EXPECT_FALSE(caller.done());
    // This reaches 10 s exactly, while the child's hour is far from over, so only the deadline can
    // end the call.
    clock.advance(1s);
    EXPECT_THROW(caller.get(), TimeoutError);
    EXPECT_TRUE(childSawStop);  // set before withTimeout returned: the child was awaited
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST_F(WithTimeout, CallerCancellationStopsTheChild) {
    auto caller = Task<int>::spawn([&](std::stop_token stop) { return withTimeout(clock, 10s, hourLongWork(), stop); });
    clock.waitForSleepers(2);
    caller.cancel();
    EXPECT_THROW(caller.get(), CancellationError);
    EXPECT_TRUE(childSawStop);
}

TEST_F(WithTimeout, AlreadyCancelledCallerRunsNothing) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source source;
#pragma GCC diagnostic pop
    source.request_stop();
    bool ran = false;
    // The stop must be noticed before the work starts; starting the work and then cancelling it
    // could still set ran.
    EXPECT_THROW(withTimeout(
                     clock, 10s, [&](std::stop_token) { ran = true; }, source.get_token()),
                 CancellationError);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tolvex
