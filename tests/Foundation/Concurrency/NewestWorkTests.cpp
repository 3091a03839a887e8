#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "Concurrency/ManualMainQueue.hpp"
#include "Concurrency/NewestWork.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// Work that waits until let go of (or stopped) and then answers `value`.
struct HeldWork {
    std::atomic<bool> open{false};
    std::atomic<int> started{0};

    auto work(int value) {
        return [this, value](std::stop_token stop) {
            ++started;
            while (!open.load() && !stop.stop_requested()) std::this_thread::sleep_for(1ms);
            return value;
        };
    }
};

struct NewestWorkTest : ::testing::Test {
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    HeldWork gate;
    std::vector<int> landed;
};

TEST_F(NewestWorkTest, OnlyTheNewestValueLandsAndOnTheMainQueue) {
    NewestWork<int> work(main);
    EXPECT_FALSE(work.running());
    work.start(gate.work(1), [&](int value) { landed.push_back(value); });
    EXPECT_TRUE(work.running());
    work.start(gate.work(2), [&](int value) { landed.push_back(value); });
    gate.open = true;
    ASSERT_TRUE(main->runUntil([&] { return !work.running(); }));
    std::this_thread::sleep_for(20ms);  // the first work, had it posted anything, would have by now
    main->drain();
    EXPECT_EQ(landed, std::vector<int>{2});
}

TEST_F(NewestWorkTest, StartingAgainNeverWaitsForTheWorkBefore) {
    NewestWork<int> work(main);
    std::atomic<bool> stuck{true};
    work.start(
        [&](std::stop_token) {
            while (stuck.load()) std::this_thread::sleep_for(1ms);  // ignores its stop, as a long search does
            return 1;
        },
        [&](int value) { landed.push_back(value); });
    const auto before = std::chrono::steady_clock::now();
    work.start(gate.work(2), [&](int value) { landed.push_back(value); });
    work.cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);  // waiting, it would wait for ever
    stuck = false;
    gate.open = true;
    std::this_thread::sleep_for(20ms);
    main->drain();
    EXPECT_TRUE(landed.empty()) << "a cancelled value never lands";
    EXPECT_FALSE(work.running());
}

TEST_F(NewestWorkTest, NothingLandsOnceTheOwnerIsGone) {
    auto work = std::make_unique<NewestWork<int>>(main);
    work->start([](std::stop_token) { return 7; }, [&](int value) { landed.push_back(value); });
    std::this_thread::sleep_for(20ms);  // the value is posted by now
    work.reset();
    main->drain();
    EXPECT_TRUE(landed.empty());
}

}  // namespace
}  // namespace tolvex
