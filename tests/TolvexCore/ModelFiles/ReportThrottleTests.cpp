/*
 * Checks, on a clock moved by hand, that progress reports pass at most once every 200 ms while a
 * forced report passes at once.
 */
#include <gtest/gtest.h>

#include "Concurrency/ManualClock.hpp"
#include "ModelFiles/ReportThrottle.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

TEST(ReportThrottle, LetsAProgressReportThroughOnlyAFifthOfASecondAfterTheLastReport) {
    ManualClock clock;
    ReportThrottle throttle(clock);
    EXPECT_TRUE(throttle.admits(false));  // the first report ever
    EXPECT_FALSE(throttle.admits(false));
    clock.advance(199ms);
    EXPECT_FALSE(throttle.admits(false));
    EXPECT_TRUE(throttle.admits(true));  // forced: always, and it restarts the wait
    // 398 ms after the first report but only 199 ms after the forced one.
    clock.advance(199ms);
    EXPECT_FALSE(throttle.admits(false));
    clock.advance(1ms);
    EXPECT_TRUE(throttle.admits(false));
    EXPECT_TRUE(throttle.admits(true));
}

}  // namespace
}  // namespace tolvex
