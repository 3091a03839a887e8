/*
 * Exercises a queue that runs its jobs one at a time, posted through async, sync and asyncAfter.
 * Jobs write to plain vectors and flags without a lock, and a sync posted afterwards acts as a
 * barrier: once it returns, the earlier jobs have run and their writes can be read. On a
 * ManualClock a delayed job becomes due only when the test advances time, so the order of advance
 * and sync decides what has run. Destroying the queue finishes the posted jobs but drops the
 * delayed ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, RunsJobsInPostingOrderFromEveryThread) {
    SerialQueue queue;
    constexpr int posters = 4;
    constexpr int jobsEach = 500;
    std::vector<std::vector<int>> seen(posters);  // touched only on the queue
    std::vector<int> order;
    {
        // Leaving this block destroys the tasks, which waits for the posters, so all 2000 jobs are
        // posted before the sync below.
        std::vector<Task<void>> tasks;
        for (int poster = 0; poster < posters; ++poster)
            tasks.push_back(Task<void>::spawn([&, poster] {
                for (int job = 0; job < jobsEach; ++job)
                    queue.async([&, poster, job] {
                        seen[poster].push_back(job);
                        order.push_back(poster);
                    });
            }));
    }
    queue.sync([] {});
    for (const auto& jobs : seen) {
        ASSERT_EQ(jobs.size(), std::size_t{jobsEach});
        for (int job = 0; job < jobsEach; ++job) EXPECT_EQ(jobs[job], job);
    }
    // Posters may interleave freely, so only the total of 4 * 500 = 2000 is checked here; the
    // order within each poster was checked above.
    EXPECT_EQ(order.size(), std::size_t{posters * jobsEach});
}

TEST(SerialQueue, SyncReturnsRethrowsAndRunsInlineOnTheQueue) {
    SerialQueue queue;
    EXPECT_EQ(queue.sync([] { return std::string("value"); }), "value");
    // A unique_ptr cannot be copied, so this also requires sync to move the result out.
    EXPECT_EQ(*queue.sync([] { return std::make_unique<int>(4); }), 4);
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("job failed"); }), std::runtime_error);

    EXPECT_FALSE(queue.isCurrent());
    // The inner sync is called from a job on the same queue. Were it posted and waited for, it
    // would wait behind the very job that is waiting for it, and neither would end.
    const auto nested = queue.sync([&] { return queue.isCurrent() && queue.sync([&] { return queue.isCurrent(); }); });
    EXPECT_TRUE(nested);
}

TEST(SerialQueue, DelayedJobsRunWhenDueInDueOrder) {
    ManualClock clock;
    SerialQueue queue(clock);
    std::vector<std::string> ran;  // touched only on the queue
    // Copies the list in a queue job, so the read cannot race with a push_back and comes after the
    // jobs already in line.
    auto ranSoFar = [&] { return queue.sync([&] { return ran; }); };

    queue.asyncAfter(3s, [&] { ran.push_back("3s"); });
    queue.asyncAfter(1s, [&] { ran.push_back("1s"); });
    queue.asyncAfter(2s, [&] { ran.push_back("2s"); });
    queue.async([&] { ran.push_back("now"); });
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now"}));

    clock.advance(999ms);
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now"}));
    clock.advance(1ms);
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now", "1s"}));
    // One jump makes both remaining jobs due. They run by due time, although "3s" was posted
    // before "2s", and ahead of the job posted next.
    clock.advance(1h);
    queue.async([&] { ran.push_back("after"); });
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now", "1s", "2s", "3s", "after"}));
}

TEST(SerialQueue, CancelledDelayedJobNeverRuns) {
    ManualClock clock;
    SerialQueue queue(clock);
    bool cancelledRan = false;
    bool keptRan = false;
    // Both jobs are due at the same instant, so the test also shows that cancelling one leaves its
    // twin in place.
    auto cancelled = queue.asyncAfter(5s, [&] { cancelledRan = true; });
    auto kept = queue.asyncAfter(5s, [&] { keptRan = true; });
    clock.advance(4s);
    EXPECT_TRUE(cancelled.cancel());
    EXPECT_FALSE(cancelled.cancel());
    clock.advance(1h);
    queue.sync([] {});
    EXPECT_FALSE(cancelledRan);
    EXPECT_TRUE(keptRan);
    EXPECT_FALSE(kept.cancel());  // it ran already
    // A default-constructed handle refers to no job, so there is nothing to cancel.
    EXPECT_FALSE(SerialQueue::DelayedJob().cancel());
}

TEST(SerialQueue, DelayedJobOnTheRealClock) {
    SerialQueue queue;
    Promise<Clock::Instant> ranAt;
    const auto start = Clock::real().now();
    queue.asyncAfter(20ms, [&] { ranAt.resolve(Clock::real().now()); });
    // Only the lower bound is checked, since a busy machine may run the job later than 20 ms.
    EXPECT_GE(ranAt.wait({}) - start, 20ms);
}

TEST(SerialQueue, DestructionFinishesPostedJobsAndDropsDelayedOnes) {
    ManualClock clock;
    auto queue = std::make_unique<SerialQueue>(clock);
    Promise<void> release;
    bool runningFinished = false;
    bool postedRan = false;
    bool delayedRan = false;
    // Occupies the queue until release, so the job posted next is still in line.
    queue->async([&, release] {
        release.wait({});
        runningFinished = true;
    });
    queue->async([&] { postedRan = true; });
    auto delayed = queue->asyncAfter(1s, [&] { delayedRan = true; });

    // Destruction blocks until the running job ends, and that job needs the resolve below, so the
    // reset has to happen on another thread.
    auto destroyer = Task<void>::spawn([&] { queue.reset(); });
    release.resolve();
    destroyer.get();
    EXPECT_TRUE(runningFinished);
    EXPECT_TRUE(postedRan);
    EXPECT_FALSE(delayedRan);
    EXPECT_FALSE(delayed.cancel());  // the queue is gone
    // No wait for the dropped job may stay registered on the clock.
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

}  // namespace
}  // namespace tolvex
