#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/SharedTask.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

TEST(SharedTask, EveryWaiterGetsTheOneValue) {
    Promise<void> gate;
    int runs = 0;
    auto task = SharedTask<std::string>::spawn([gate, &runs](std::stop_token stop) {
        gate.wait(stop);
        ++runs;
        return std::string("привет 你好 👋");
    });
    std::vector<Task<std::optional<std::string>>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(
            Task<std::optional<std::string>>::spawn([task](std::stop_token stop) { return task.wait(stop); }));
    EXPECT_FALSE(task.done());
    gate.resolve();
    for (auto& waiter : waiters) EXPECT_EQ(waiter.get(), "привет 你好 👋");
    EXPECT_EQ(task.wait({}), "привет 你好 👋");
    EXPECT_TRUE(task.done());
    EXPECT_EQ(runs, 1);
}

TEST(SharedTask, FailureAndAbsentValueGiveNothing) {
    EXPECT_EQ(SharedTask<int>::spawn([]() -> int { throw std::runtime_error("broken"); }).wait({}), std::nullopt);
    EXPECT_EQ(SharedTask<int>::spawn([] { return std::optional<int>(); }).wait({}), std::nullopt);
    EXPECT_EQ(SharedTask<int>::spawn([] { return std::optional<int>(5); }).wait({}), 5);
}

// A cancel answers the waiters at once, even while the work has not noticed it yet, and a value the work
// returns after the stop does not count.
TEST(SharedTask, CancelCompletesWithNothingAtOnce) {
    Promise<void> gate;
    Promise<bool> sawStop;
    auto task = SharedTask<int>::spawn([gate, sawStop](std::stop_token stop) {
        gate.wait({});
        sawStop.resolve(stop.stop_requested());
        return 7;
    });
    auto waiter = Task<std::optional<int>>::spawn([task](std::stop_token stop) { return task.wait(stop); });
    task.cancel();
    EXPECT_EQ(waiter.get(), std::nullopt);
    EXPECT_TRUE(task.done());
    gate.resolve();
    EXPECT_TRUE(sawStop.wait({}));
    EXPECT_EQ(task.wait({}), std::nullopt);
}

TEST(SharedTask, AWaiterStopsOnItsOwnToken) {
    auto task = SharedTask<int>::spawn([](std::stop_token stop) {
        Clock::real().sleepFor(1h, stop);
        return 1;
    });
    std::stop_source waiterStop;
    waiterStop.request_stop();
    EXPECT_THROW(task.wait(waiterStop.get_token()), CancellationError);
    EXPECT_FALSE(task.done());
}

// Dropping the last handle returns while the work still runs; the work is asked to stop and still ends.
TEST(SharedTask, DroppingTheLastHandleDoesNotWaitForTheWork) {
    Promise<void> gate;
    Promise<bool> ended;
    {
        auto task = SharedTask<int>::spawn([gate, ended](std::stop_token stop) {
            gate.wait({});
            ended.resolve(stop.stop_requested());
            return 1;
        });
        auto copy = task;
    }
    EXPECT_FALSE(ended.isCompleted());
    gate.resolve();
    EXPECT_TRUE(ended.wait({}));
}

// Dropped work is counted until it has ended, so that an owner can wait for it; work that does not stop in time is
// left running and said so.
TEST(SharedTask, DroppedWorkCanBeWaitedFor) {
    std::atomic<bool> ended = false;
    Promise<void> gate;
    SharedTask<int>::spawn([&ended](std::stop_token stop) {
        Clock::real().waitUntil(Clock::real().now() + 1h, stop);
        std::this_thread::sleep_for(50ms);  // still busy after the stop
        ended = true;
        return 1;
    });
    SharedTask<int>::spawn([gate] {
        gate.wait({});
        return 2;
    });
    EXPECT_FALSE(droppedTasks::waitForAll(200ms));
    EXPECT_TRUE(ended);
    gate.resolve();
    EXPECT_TRUE(droppedTasks::waitForAll(10s));
}

TEST(SharedTask, AnEmptyHandleIsDone) {
    SharedTask<int> empty;
    EXPECT_TRUE(empty.done());
    EXPECT_EQ(empty.wait({}), std::nullopt);
    empty.cancel();
}

}  // namespace
}  // namespace tolvex
