#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/OneAtATime.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex {
namespace {

// What the operations did, in order, and whether two of them ever ran at once.
class Journal {
public:
    void enter(const std::string& name) {
        const std::lock_guard lock(mutex_);
        if (++running_ > 1) overlapped_ = true;
        events_.push_back("start " + name);
    }

    void leave(const std::string& name) {
        const std::lock_guard lock(mutex_);
        --running_;
        events_.push_back("end " + name);
    }

    std::vector<std::string> events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }

    bool overlapped() const {
        const std::lock_guard lock(mutex_);
        return overlapped_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    int running_ = 0;
    bool overlapped_ = false;
};

// An operation that holds the runner until released.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> open = opened.get_future().share();
};

TEST(OneAtATime, OperationsRunOneAfterAnotherInTheOrderTheyCame) {
    OneAtATime runner;
    Journal journal;
    Gate gate;
    std::atomic<int> busyInside = 0;
    const auto operation = [&](const std::string& name, bool held) {
        return [&, name, held] {
            journal.enter(name);
            if (runner.isBusy()) ++busyInside;
            if (held) gate.open.wait();
            journal.leave(name);
            return name;
        };
    };

    EXPECT_FALSE(runner.isBusy());
    auto first = std::async(std::launch::async, [&] { return runner.run(operation("0", true)); });
    ASSERT_TRUE(test::waitFor([&] { return runner.isBusy(); }));
    // The callers queue up one by one while the first holds the runner.
    constexpr int followers = 6;
    std::vector<std::future<std::string>> waiting;
    for (int k = 1; k <= followers; ++k) {
        waiting.push_back(
            std::async(std::launch::async, [&, k] { return runner.run(operation(std::to_string(k), false)); }));
        ASSERT_TRUE(test::waitFor([&] { return runner.waitingCount() == static_cast<std::size_t>(k); }));
    }
    EXPECT_EQ(journal.events(), std::vector<std::string>{"start 0"});

    gate.opened.set_value();
    EXPECT_EQ(first.get(), "0");
    std::vector<std::string> expected;
    for (int k = 0; k <= followers; ++k) {
        if (k > 0) {
            EXPECT_EQ(waiting[k - 1].get(), std::to_string(k));
        }
        expected.push_back("start " + std::to_string(k));
        expected.push_back("end " + std::to_string(k));
    }
    EXPECT_EQ(journal.events(), expected);
    EXPECT_FALSE(journal.overlapped());
    EXPECT_EQ(busyInside, followers + 1);
    EXPECT_FALSE(runner.isBusy());
    EXPECT_EQ(runner.waitingCount(), 0u);
}

TEST(OneAtATime, AStoppedWaiterLeavesItsPlace) {
    OneAtATime runner;
    Journal journal;
    Gate gate;
    auto first = std::async(std::launch::async, [&] {
        runner.run([&] {
            journal.enter("first");
            gate.open.wait();
            journal.leave("first");
        });
    });
    ASSERT_TRUE(test::waitFor([&] { return runner.isBusy(); }));
    std::stop_source stopSecond;
    auto second =
        std::async(std::launch::async, [&] { runner.run([&] { journal.enter("second"); }, stopSecond.get_token()); });
    ASSERT_TRUE(test::waitFor([&] { return runner.waitingCount() == 1; }));
    auto third = std::async(std::launch::async, [&] {
        runner.run([&] {
            journal.enter("third");
            journal.leave("third");
        });
    });
    ASSERT_TRUE(test::waitFor([&] { return runner.waitingCount() == 2; }));

    stopSecond.request_stop();
    EXPECT_THROW(second.get(), CancellationError);
    EXPECT_EQ(runner.waitingCount(), 1u);
    gate.opened.set_value();
    first.get();
    third.get();
    EXPECT_EQ(journal.events(), (std::vector<std::string>{"start first", "end first", "start third", "end third"}));
}

TEST(OneAtATime, ACallerStoppedBeforeItsTurnNeverRuns) {
    OneAtATime runner;
    std::stop_source stop;
    stop.request_stop();
    bool ran = false;
    EXPECT_THROW(runner.run([&] { ran = true; }, stop.get_token()), CancellationError);
    EXPECT_FALSE(ran);
    EXPECT_EQ(runner.run([] { return 2; }), 2);
}

TEST(OneAtATime, AThrowingOperationStillHandsTheTurnOn) {
    OneAtATime runner;
    Gate gate;
    auto failing = std::async(std::launch::async, [&] {
        runner.run([&]() -> int {
            gate.open.wait();
            throw std::runtime_error("clipboard gone");
        });
    });
    ASSERT_TRUE(test::waitFor([&] { return runner.isBusy(); }));
    auto next = std::async(std::launch::async, [&] { return runner.run([] { return 7; }); });
    ASSERT_TRUE(test::waitFor([&] { return runner.waitingCount() == 1; }));

    gate.opened.set_value();
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(next.get(), 7);
    EXPECT_FALSE(runner.isBusy());
}

}  // namespace
}  // namespace tolvex
