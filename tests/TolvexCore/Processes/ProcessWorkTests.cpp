/*
 * Checks when a helper counts as having worked through a stretch, given the processor seconds it
 * used (none when it is gone) and the stretch's length.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Processes/ProcessWork.hpp"

namespace tolvex {
namespace {

struct ProcessWorkCase {
    std::optional<double> cpuSeconds;
    double seconds;
    bool worked;
    const char* why;
};

TEST(ProcessWork, AHelperThatHardlyUsedTheProcessorsDidNotWorkThroughTheStretch) {
    // Over 32 s, 1.5 s is about 5 % and fails, while 3.2 s is 10 % and passes. Stretches under a
    // second pass even without a reading.
    for (const auto& [cpuSeconds, seconds, worked, why] : {
             ProcessWorkCase{0.0, 32, false, "stopped through a whole deadline"},
             ProcessWorkCase{std::nullopt, 32, false, "gone"},
             ProcessWorkCase{1.5, 32, false, "stopped for most of it"},
             ProcessWorkCase{3.2, 32, true, "a tenth of a busy computer's processors"},
             ProcessWorkCase{64.0, 32, true, "working on two threads"},
             ProcessWorkCase{0.0, 0.9, true, "too short to tell"},
             ProcessWorkCase{std::nullopt, 0.2, true, "too short to tell, whatever was read"},
         })
        EXPECT_EQ(ProcessWork::workedThrough(cpuSeconds, seconds), worked) << why;
}

}  // namespace
}  // namespace tolvex
