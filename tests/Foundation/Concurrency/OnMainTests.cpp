#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Concurrency/OnMain.hpp"

namespace tolvex {
namespace {

struct OnMainTest : ::testing::Test {
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();

    OnMainTest() { MainQueue::install(main); }
    ~OnMainTest() override { MainQueue::install(nullptr); }

    // Runs `work` on a worker while this thread serves the main queue, and answers its future.
    template <class Work>
    auto onWorker(Work work) {
        auto result = std::async(std::launch::async, std::move(work));
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) main->drain();
        return result;
    }
};

TEST_F(OnMainTest, WorkerGetsTheValueComputedOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    auto answer = onWorker([] { return onMain([] { return std::this_thread::get_id(); }); });
    EXPECT_EQ(answer.get(), mainThread);

    bool ran = false;
    onWorker([&] { onMain([&] { ran = true; }); }).get();
    EXPECT_TRUE(ran);
}

TEST_F(OnMainTest, WhatTheJobThrowsReachesTheWaiter) {
    auto answer = onWorker([] { return onMain([]() -> int { throw std::runtime_error("job failed"); }); });
    EXPECT_THROW(answer.get(), std::runtime_error);
    auto done = onWorker([] { onMain([] { throw std::runtime_error("job failed"); }); });
    EXPECT_THROW(done.get(), std::runtime_error);
}

TEST_F(OnMainTest, StopEndsTheWaitAndLeavesTheJobQueued) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source stop;
#pragma GCC diagnostic pop
    stop.request_stop();
    auto ran = std::make_shared<bool>(false);
    EXPECT_THROW(onMain([ran] { *ran = true; }, stop.get_token()), CancellationError);
    EXPECT_FALSE(*ran);
    main->drain();
    EXPECT_TRUE(*ran);
}

TEST_F(OnMainTest, RunHereRunsAtOnceWithoutTheQueue) {
    EXPECT_EQ(onMain([] { return 7; }, {}, true), 7);
    EXPECT_EQ(main->drain(), 0u);
    MainQueue::install(nullptr);
    EXPECT_EQ(onMain([] { return 8; }, {}, true), 8);
}

TEST_F(OnMainTest, OwnerJobRunsOnlyWhileTheOwnerLives) {
    auto owner = std::make_shared<int>(5);
    const std::weak_ptr<int> weak = owner;
    const auto doubled = [weak] { return onMain(weak, {}, [](int& value) { return 2 * value; }); };
    EXPECT_EQ(onWorker(doubled).get(), std::optional(10));
    owner.reset();
    EXPECT_EQ(onWorker(doubled).get(), std::nullopt);
}

TEST(OnMain, ThrowsWhileNoMainQueueIsInstalled) {
    EXPECT_THROW(onMain([] { return 1; }), std::logic_error);
}

}  // namespace
}  // namespace tolvex
