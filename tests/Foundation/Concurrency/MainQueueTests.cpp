#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

TEST(MainQueue, SharedIsTheInstalledQueue) {
    EXPECT_THROW(MainQueue::shared(), std::logic_error);
    auto queue = std::make_shared<ManualMainQueue>();
    MainQueue::install(queue);
    EXPECT_EQ(MainQueue::shared(), queue);
    MainQueue::install(nullptr);
    EXPECT_THROW(MainQueue::shared(), std::logic_error);
}

TEST(ManualMainQueue, DrainRunsEverythingInOrderIncludingJobsPostedMeanwhile) {
    ManualMainQueue queue;
    std::vector<int> ran;
    queue.post([&] {
        ran.push_back(1);
        queue.post([&] { ran.push_back(3); });
    });
    queue.post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(ManualMainQueue, JobsPostedFromOtherThreadsRunOnTheDrainingThread) {
    ManualMainQueue queue;
    std::vector<std::thread::id> ranOn;
    {
        std::vector<Task<void>> posters;
        for (int poster = 0; poster < 4; ++poster)
            posters.push_back(Task<void>::spawn([&] {
                for (int job = 0; job < 100; ++job) queue.post([&] { ranOn.push_back(std::this_thread::get_id()); });
            }));
    }
    EXPECT_EQ(queue.drain(), 400u);
    ASSERT_EQ(ranOn.size(), 400u);
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ManualMainQueue, RunUntilRunsJobsAsTheyArrive) {
    ManualMainQueue queue;
    int delivered = 0;
    auto worker = Task<void>::spawn([&] {
        for (int result = 1; result <= 3; ++result) queue.post([&delivered, result] { delivered = result; });
    });
    EXPECT_TRUE(queue.runUntil([&] { return delivered == 3; }));
    worker.get();

    std::stop_source source;
    auto canceller = Task<void>::spawn([&] { source.request_stop(); });
    EXPECT_FALSE(queue.runUntil([] { return false; }, source.get_token()));
}

TEST(ManualMainQueue, RunOneRunsOnlyTheFirstJobAndNeverWaits) {
    ManualMainQueue queue;
    EXPECT_FALSE(queue.runOne());
    std::vector<int> ran;
    queue.post([&] {
        ran.push_back(1);
        queue.post([&] { ran.push_back(3); });
    });
    queue.post([&] { ran.push_back(2); });
    EXPECT_TRUE(queue.runOne());
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_TRUE(queue.runOne());
    EXPECT_TRUE(queue.runOne());
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.runOne());
}

}  // namespace
}  // namespace tolvex
