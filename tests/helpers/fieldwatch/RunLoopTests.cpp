#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "RunLoop.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::fieldwatch {
namespace {

using namespace std::chrono_literals;

// Runs the loop on a thread of its own until the test stops it.
struct RunningLoop {
    RunLoop loop;
    std::thread thread{[this] { loop.run(); }};
    ~RunningLoop() {
        loop.stop();
        thread.join();
    }
};

TEST(RunLoop, RunsPostedJobsInOrderOnItsThreadAndSyncWaitsForThem) {
    RunningLoop running;
    std::vector<int> order;
    std::thread::id where;
    for (int i = 0; i < 5; ++i) running.loop.post([&order, i] { order.push_back(i); });
    running.loop.sync([&] { where = std::this_thread::get_id(); });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(where, running.thread.get_id());
}

TEST(RunLoop, TimersFireByTheirDueTimeAndCancelledOnesNever) {
    RunningLoop running;
    std::vector<std::string> fired;
    std::atomic<bool> done{false};
    running.loop.after(60ms, [&] {
        fired.push_back("late");
        done = true;
    });
    running.loop.after(10ms, [&] { fired.push_back("early"); });
    const auto cancelled = running.loop.after(30ms, [&] { fired.push_back("cancelled"); });
    running.loop.cancel(cancelled);
    test::waitFor([&] { return done.load(); }, 5s);
    running.loop.sync([] {});
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
}

TEST(RunLoop, RepeatingTimersRepeatUntilCancelled) {
    RunningLoop running;
    std::atomic<int> count{0};
    const auto timer = running.loop.every(1ms, 1ms, [&] { ++count; });
    test::waitFor([&] { return count >= 3; }, 5s);
    EXPECT_GE(count, 3);
    running.loop.sync([&] { running.loop.cancel(timer); });
    const int after = count;
    // The loop goes on for another 20 ms of timers without the cancelled one.
    std::atomic<bool> later{false};
    running.loop.after(20ms, [&] { later = true; });
    test::waitFor([&] { return later.load(); }, 5s);
    EXPECT_EQ(count, after);
}

// A job of a round cancels a timer that is due in the same round: the cancelled timer must not run.
struct CancelInRound {
    const char* name;
    bool cancelFromTimer;  // else from a posted job
    bool repeating;
};

class RunLoopCancelInRound : public testing::TestWithParam<CancelInRound> {};

TEST_P(RunLoopCancelInRound, TheCancelledTimerDoesNotRun) {
    const CancelInRound& round = GetParam();
    RunLoop loop;
    std::vector<std::string> ran;
    RunLoop::TimerId victim = 0;
    const auto cancelVictim = [&] {
        ran.push_back("canceller");
        loop.cancel(victim);
    };
    // Everything is queued before the loop runs, so the first round takes all of it at once; the canceller
    // comes first (posted jobs run before timers, older timers before newer ones).
    if (round.cancelFromTimer) {
        loop.after(0ms, cancelVictim);
    } else {
        loop.post(cancelVictim);
    }
    const auto victimJob = [&] { ran.push_back("victim"); };
    victim = round.repeating ? loop.every(0ms, 1h, victimJob) : loop.after(0ms, victimJob);
    loop.after(0ms, [&] { loop.stop(); });
    loop.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"canceller"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunLoopCancelInRound,
                         testing::Values(CancelInRound{"OneShotByPostedJob", false, false},
                                         CancelInRound{"OneShotByTimer", true, false},
                                         CancelInRound{"RepeatingByPostedJob", false, true},
                                         CancelInRound{"RepeatingByTimer", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunLoop, AWatchedDescriptorWakesTheLoop) {
    RunningLoop running;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::atomic<bool> readable{false};
    running.loop.sync([&] {
        running.loop.watch(fds[0], [&] {
            char byte = 0;
            pollfd fd{fds[0], POLLIN, 0};
            if (poll(&fd, 1, 0) == 1 && read(fds[0], &byte, 1) == 1) readable = true;
        });
    });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    test::waitFor([&] { return readable.load(); }, 5s);
    EXPECT_TRUE(readable);
    running.loop.sync([&] { running.loop.unwatch(); });
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace tolvex::fieldwatch
