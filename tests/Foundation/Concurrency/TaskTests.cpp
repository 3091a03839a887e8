/*
 * Follows a Task from spawn to its end: get hands over the value or exception once, and cancel
 * reaches the work through its stop token. Destroying a handle, or assigning over it, stops the
 * work and waits for it, so locals captured by reference must be declared before the handle.
 * Several jobs sleep for an hour on the real clock, so those tests end promptly only if the stop
 * arrives.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// A derived type shows that the exception arrives with its own type and not merely as
// std::runtime_error.
struct WorkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST(Task, ReturnsTheValue) {
    EXPECT_EQ(Task<int>::spawn([](std::stop_token) { return 42; }).get(), 42);
    EXPECT_EQ(Task<std::string>::spawn([] { return "no stop token"; }).get(), "no stop token");
    EXPECT_EQ(*Task<std::unique_ptr<int>>::spawn([] { return std::make_unique<int>(7); }).get(), 7);

    bool ran = false;
    Task<void>::spawn([&] { ran = true; }).get();
    EXPECT_TRUE(ran);
}

TEST(Task, RethrowsTheWorksException) {
    auto task = Task<int>::spawn([]() -> int { throw WorkError("broken"); });
    EXPECT_THROW(task.get(), WorkError);
}

TEST(Task, GetIsCallableOnce) {
    auto task = Task<int>::spawn([] { return 1; });
    EXPECT_EQ(task.get(), 1);
    EXPECT_THROW(task.get(), std::logic_error);
    // An empty handle has no result to give and fails in the same way as a second get.
    EXPECT_THROW(Task<int>().get(), std::logic_error);
}

TEST(Task, CancelReachesTheWorkThroughItsStopToken) {
    auto task = Task<void>::spawn([](std::stop_token stop) { Clock::real().sleepFor(1h, stop); });
    EXPECT_FALSE(task.stopToken().stop_requested());
    task.cancel();
    EXPECT_TRUE(task.stopToken().stop_requested());
    EXPECT_THROW(task.get(), CancellationError);
}

TEST(Task, DoneOnceTheWorkHasEnded) {
    // Keeps the work unfinished, so that done() is false below whatever the thread timing.
    Promise<void> gate;
    auto task = Task<void>::spawn([gate](std::stop_token stop) { gate.wait(stop); });
    EXPECT_FALSE(task.done());
    gate.resolve();
    task.get();
    EXPECT_TRUE(task.done());
}

TEST(Task, DestroyingTheHandleStopsAndAwaitsTheWork) {
    std::atomic<bool> ended = false;
    {
        auto task = Task<void>::spawn([&](std::stop_token stop) {
            try {
                Clock::real().sleepFor(1h, stop);
            } catch (const CancellationError&) {
                ended = true;
            }
        });
    }
    // No further wait is needed: the handle's destructor returned only after the handler had set
    // the flag.
    EXPECT_TRUE(ended);
}

TEST(Task, MoveAssignmentStopsAndAwaitsTheReplacedWork) {
    std::atomic<bool> ended = false;
    auto task = Task<int>::spawn([&](std::stop_token stop) {
        try {
            Clock::real().sleepFor(1h, stop);
        } catch (const CancellationError&) {
            ended = true;
        }
        return 1;
    });
    // The right side is evaluated first, so the new work is spawned before the old is stopped. The
    // assignment then returns only once the old work has ended.
    task = Task<int>::spawn([] { return 2; });
    EXPECT_TRUE(ended);
    EXPECT_EQ(task.get(), 2);
}

}  // namespace
}  // namespace tolvex
