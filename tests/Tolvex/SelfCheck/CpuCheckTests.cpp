/*
 * Checks the parts of the processor check that need no window: which sentence is spoken, how used
 * time becomes a percentage, the wording of its lines and the process time it reads. The first
 * three work on fixed values, while the last burns real processor time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "SelfCheck/CpuCheck.hpp"

namespace tolvex {
namespace {

TEST(CpuCheck, TheSpeakBackCountsFromTheLastOfFiveSentencesAndStaysInTheList) {
    struct Case {
        std::optional<std::string> value;
        std::size_t index;
    };
    // The value says how many sentences to go back from the last, index 4 of 5. So "1" gives 3,
    // and "9" stops at the first, index 0. Anything that is not wholly a number that fits, or is
    // negative, counts as 0 back, though a leading plus is accepted.
    for (const auto& [value, index] : {
             Case{std::nullopt, 4},
             Case{"0", 4},
             Case{"1", 3},
             Case{"+1", 3},
             Case{"4", 0},
             Case{"9", 0},
             Case{"2x", 4},
             Case{"", 4},
             Case{" 1", 4},
             Case{"+-1", 4},
             Case{"-3", 4},
             Case{"99999999999999999999", 4},
         }) {
        SCOPED_TRACE(value.value_or("absent"));
        DebugEnvironment::Values values;
        if (value) values["TOLVEX_CHECK_SPEAK_BACK"] = *value;
        EXPECT_EQ(CpuCheck::spokenIndex(5, CpuCheck::speakBack(values)), index);
    }
    EXPECT_EQ(CpuCheck::spokenIndex(1, 0), 0U);
}

TEST(CpuCheck, TheShareOfACoreRoundsHalvesAwayFromZero) {
    struct Case {
        double seconds;
        long long percent;
    };
    // The seconds are used up over a span of 10, so 0.25 is 2.5 % and rounds to 3, and 12.3 gives
    // 123, more than one core.
    for (const auto& [seconds, percent] : {
             Case{0.347, 3},
             Case{0.25, 3},
             Case{12.3, 123},
             Case{0.0, 0},
             Case{0.049, 0},
             Case{1.0 - 0.75, 3},
         }) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(CpuCheck::percent(seconds), percent);
    }
}

TEST(CpuCheck, ItsLinesReadAsTheHarnessPrintsThem) {
    EXPECT_EQ(CpuCheck::notFoundLine("2025-01-01-abc"), "[cpu] session 2025-01-01-abc not found");
    EXPECT_EQ(CpuCheck::measuredLine(5, 3), "[cpu] 5 sentences, a word highlighted for 10 s: 3 % of a core");
    EXPECT_EQ(CpuCheck::shownLine(true, false), "[teleprompter] shown true, full window hidden false");
    EXPECT_EQ(CpuCheck::backLine(false, true), "[teleprompter] back: full window false, teleprompter hidden true");
}

// The processor time counts this thread's busy work, within a generous wall-clock limit.
TEST(CpuCheck, TheProcessTimeGrowsWithWork) {
    const double before = CpuCheck::processSeconds();
    // Without the limit, a process time that stood still would loop forever instead of failing.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Being volatile, it keeps the compiler from dropping the additions.
    volatile double sink = 0;
    while (CpuCheck::processSeconds() - before < 0.05 && std::chrono::steady_clock::now() < limit) sink = sink + 1;
    EXPECT_GE(CpuCheck::processSeconds() - before, 0.05);
}

}  // namespace
}  // namespace tolvex
