#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "RunLoop.hpp"
#include "SharedState.hpp"
#include "TypingPause.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::fieldwatch {
namespace {

using namespace std::chrono_literals;

// A pause far longer than the gaps between the test's keys, however loaded the machine.
constexpr double pauseSeconds = 1.5;

struct Pauses {
    SharedState state;
    RunLoop loop;
    std::mutex mutex;
    std::vector<double> at;  // when each pause was found
    TypingPause pause{state, loop, pauseSeconds, [this] {
                          std::lock_guard lock(mutex);
                          at.push_back(secondsNow());
                      }};
    std::thread thread{[this] { loop.run(); }};

    ~Pauses() {
        loop.stop();
        thread.join();
    }

    // A key now, on the loop's thread; when it came.
    double key() {
        double when = 0;
        loop.sync([&] {
            pause.noteTyping();
            when = secondsNow();
        });
        return when;
    }

    std::size_t count() {
        std::lock_guard lock(mutex);
        return at.size();
    }
};

// Each burst of keys ends with one pause, a whole pause after its last key; that clears the pending inspection and
// the burst's report, and the next key starts the next wait.
TEST(TypingPause, EachBurstEndsWithOnePauseAfterItsLastKey) {
    Pauses pauses;
    for (std::size_t burst = 1; burst <= 2; ++burst) {
        pauses.state.burstReported = true;
        pauses.key();
        std::this_thread::sleep_for(300ms);
        const double last = pauses.key();
        EXPECT_TRUE(pauses.state.pendingInspection);
        ASSERT_TRUE(test::waitFor([&] { return pauses.count() == burst; }, 10s)) << burst;
        pauses.loop.sync([] {});
        EXPECT_GE(pauses.at.back() - last, pauseSeconds - 0.002) << burst;
        EXPECT_FALSE(pauses.state.pendingInspection) << burst;
        EXPECT_FALSE(pauses.state.burstReported) << burst;
    }
    EXPECT_EQ(pauses.count(), 2U);
}

}  // namespace
}  // namespace tolvex::fieldwatch
