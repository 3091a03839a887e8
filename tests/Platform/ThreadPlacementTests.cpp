/*
 * Tests moving the calling thread off processors that other threads of the process are pinned to.
 * Helper threads set their own affinity and stay alive while the test thread reads the remaining
 * processors, moves itself and compares its affinity with the expected set. The moves act on the
 * thread that runs the tests, so the fixture records its affinity first and puts it back after
 * each test.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/ThreadPlacement.hpp"

namespace tolvex::platform {
namespace {

cpu_set_t processorsOfThisThread() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
}

// The highest processor number in the set, or -1 for an empty one: {0, 2, 5} gives 5.
int lastProcessor(const cpu_set_t& set) {
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) last = cpu;
    }
    return last;
}

// A thread that pins itself to `processors` (or stays as started) and waits until the fixture ends.
class OtherThread {
public:
    // Returns only once the thread has set its affinity, so a test never looks too early. The set
    // behind `processors` is read before `placed_` becomes true and needs to live only that long.
    explicit OtherThread(const cpu_set_t* processors) {
        thread_ = std::thread([this, processors] {
            if (processors) sched_setaffinity(0, sizeof *processors, processors);
            std::unique_lock lock(mutex_);
            placed_ = true;
            changed_.notify_all();
            // Waiting releases the mutex, which lets the constructor wake and see `placed_`. Both
            // directions share this condition variable, each with its own flag as predicate.
            changed_.wait(lock, [this] { return done_; });
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return placed_; });
    }
    // The flag is set under the mutex so that the wake-up cannot fall between the thread's check
    // and its wait. The join must come before the members it uses are destroyed.
    ~OtherThread() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool placed_ = false;
    bool done_ = false;
    std::thread thread_;
};

class ThreadPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        if (CPU_COUNT(&own_) < 2) GTEST_SKIP() << "needs two processors";
    }
    void TearDown() override { sched_setaffinity(0, sizeof own_, &own_); }

    // Read while the fixture is constructed, so it is ready for SetUp and holds the affinity from
    // before the test body.
    const cpu_set_t own_ = processorsOfThisThread();
};

TEST_F(ThreadPlacementTest, MovesOffTheProcessorAnotherThreadIsPinnedTo) {
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    CPU_SET(lastProcessor(own_), &pinned);
    const OtherThread worker(&pinned);
    const OtherThread free(nullptr);  // takes no processor of its own
    cpu_set_t expected = own_;
    CPU_CLR(lastProcessor(own_), &expected);

    // Asked before the move: with processors 0 to 3 and the worker on 3, both this set and the
    // later affinity are {0, 1, 2}.
    const cpu_set_t left = ThreadPlacement::unpinnedProcessors();
    EXPECT_TRUE(CPU_EQUAL(&left, &expected));
    EXPECT_TRUE(ThreadPlacement::keepOffPinnedProcessors());
    const cpu_set_t now = processorsOfThisThread();
    EXPECT_TRUE(CPU_EQUAL(&now, &expected));
}

TEST_F(ThreadPlacementTest, StaysWhereItIsWhenNoThreadIsPinned) {
    const OtherThread free(nullptr);

    const cpu_set_t left = ThreadPlacement::unpinnedProcessors();
    // An empty set is the answer when nothing is pinned, not the full set.
    EXPECT_EQ(CPU_COUNT(&left), 0);
    EXPECT_FALSE(ThreadPlacement::keepOffPinnedProcessors());
    const cpu_set_t now = processorsOfThisThread();
    EXPECT_TRUE(CPU_EQUAL(&now, &own_));
}

TEST_F(ThreadPlacementTest, StaysWhereItIsWhenEveryProcessorIsTaken) {
    // The two sets split the thread's processors between them, for example {3} and {0, 1, 2}. The
    // fixture's minimum of two processors keeps `rest` from being empty.
    cpu_set_t first, rest = own_;
    CPU_ZERO(&first);
    CPU_SET(lastProcessor(own_), &first);
    CPU_CLR(lastProcessor(own_), &rest);
    const OtherThread one(&first);
    const OtherThread other(&rest);

    EXPECT_FALSE(ThreadPlacement::keepOffPinnedProcessors());
    const cpu_set_t now = processorsOfThisThread();
    EXPECT_TRUE(CPU_EQUAL(&now, &own_));
}

}  // namespace
}  // namespace tolvex::platform
