/*
 * Checks that the first completion of a Promise wins, that later ones return false, and that the
 * outcome reaches waiters as a value or a rethrown exception. The jobs capture promises by value,
 * so copies share one state and completing one ends the waits on the others. A wait can also end
 * in CancellationError when its token is stopped, or in TimeoutError when a ManualClock reaches
 * the deadline. The clock tests wait for the sleeper to register before they go on, because the
 * deadline is computed inside the spawned job.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// A type of its own, so that EXPECT_THROW can tell the test's rejection from other runtime errors.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST(Promise, CompletesExactlyOnceUnderConcurrentCompleters) {
    constexpr int completers = 16;
    for (int round = 0; round < 20; ++round) {
        Promise<int> promise;
        std::atomic<int> winners = 0;
        std::atomic<int> winningValue = -1;
        // Holds the completers back until all tasks exist, so that they race instead of finishing
        // one by one as they are spawned.
        Promise<void> start;
        std::vector<Task<void>> tasks;
        for (int index = 0; index < completers; ++index) {
            tasks.push_back(Task<void>::spawn([=, &winners, &winningValue](std::stop_token stop) {
                start.wait(stop);
                // Odd indexes resolve and even ones reject: if 3 wins, waiters get 3; if 4 wins,
                // they get Refused("4").
                const bool won = index % 2 ? promise.resolve(index)
                                           : promise.reject(std::make_exception_ptr(Refused(std::to_string(index))));
                if (won) {
                    ++winners;
                    winningValue = index;
                }
            }));
        }
        auto waiter = Task<int>::spawn([promise](std::stop_token stop) { return promise.wait(stop); });
        start.resolve();
        // The winner records itself only after its completion call has returned, so every task
        // must end before winners and winningValue are read.
        for (auto& task : tasks) task.get();

        ASSERT_EQ(winners, 1);
        EXPECT_FALSE(promise.resolve(99));
        if (winningValue % 2) {
            EXPECT_EQ(waiter.get(), winningValue);
            EXPECT_EQ(promise.wait({}), winningValue);
        } else {
            EXPECT_THROW(waiter.get(), Refused);
        }
    }
}

TEST(Promise, EveryWaiterGetsTheValue) {
    Promise<std::string> promise;
    std::vector<Task<std::string>> waiters;
    for (int index = 0; index < 4; ++index)
        waiters.push_back(Task<std::string>::spawn([promise](std::stop_token stop) { return promise.wait(stop); }));
    EXPECT_FALSE(promise.isCompleted());
    EXPECT_TRUE(promise.resolve("answer"));
    EXPECT_TRUE(promise.isCompleted());
    for (auto& waiter : waiters) EXPECT_EQ(waiter.get(), "answer");
}

TEST(Promise, RejectionRethrowsAndVoidPromisesWork) {
    Promise<void> promise;
    EXPECT_THROW(promise.reject(nullptr), std::invalid_argument);
    // The null exception was refused without using up the promise, so the reject below can still
    // win.
    EXPECT_FALSE(promise.isCompleted());
    EXPECT_TRUE(promise.reject(std::make_exception_ptr(Refused("no"))));
    EXPECT_FALSE(promise.resolve());
    EXPECT_THROW(promise.wait({}), Refused);

    Promise<void> resolved;
    EXPECT_TRUE(resolved.resolve());
    EXPECT_NO_THROW(resolved.wait({}));
}

TEST(Promise, StopEndsTheWait) {
    Promise<int> promise;
    auto waiter = Task<int>::spawn([promise](std::stop_token stop) { return promise.wait(stop); });
    // The stop may arrive before or after the job has begun to wait; both orders must end in
    // CancellationError.
    waiter.cancel();
    EXPECT_THROW(waiter.get(), CancellationError);
    EXPECT_TRUE(promise.resolve(1));  // the promise itself is unaffected
}

TEST(Promise, WaitUntilOnAClock) {
    ManualClock clock;
    {
        SCOPED_TRACE("times out in virtual time");
        Promise<int> promise;
        auto waiter = Task<int>::spawn(
            [&, promise](std::stop_token stop) { return promise.waitUntil(clock, clock.now() + 10s, stop); });
        // If the clock moved first, the job would take its deadline from the later time, and the
        // 10 s advance would not reach it.
        clock.waitForSleepers(1);
        clock.advance(10s);
        EXPECT_THROW(waiter.get(), TimeoutError);
    }
    {
        SCOPED_TRACE("completes before the deadline");
        Promise<int> promise;
        auto waiter = Task<int>::spawn(
            [&, promise](std::stop_token stop) { return promise.waitUntil(clock, clock.now() + 10s, stop); });
        clock.waitForSleepers(1);
        promise.resolve(5);
        EXPECT_EQ(waiter.get(), 5);
    }
    {
        SCOPED_TRACE("stopped");
        Promise<int> promise;
        auto waiter = Task<int>::spawn(
            [&, promise](std::stop_token stop) { return promise.waitUntil(clock, clock.now() + 10s, stop); });
        clock.waitForSleepers(1);
        waiter.cancel();
        EXPECT_THROW(waiter.get(), CancellationError);
    }
    {
        SCOPED_TRACE("already completed, deadline passed");
        Promise<int> promise;
        promise.resolve(3);
        // The value takes precedence over a deadline that is already one second in the past.
        EXPECT_EQ(promise.waitUntil(clock, clock.now() - 1s, {}), 3);
    }
}

}  // namespace
}  // namespace tolvex
