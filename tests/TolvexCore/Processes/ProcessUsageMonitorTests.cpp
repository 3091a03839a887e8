/*
 * Checks the arithmetic that turns two looks at the processes into percentages per part, and the
 * text a percentage becomes. The tests pass hand-made readings, GPU times, a previous state and a
 * processor count straight to figures, so neither real processes nor a real clock take part. A
 * share is the growth of a nanosecond counter over the elapsed time; processor time is also
 * divided by the processor count, GPU time is not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Processes/ProcessUsageMonitor.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using Reading = ProcessUsageMonitor::Reading;
using Previous = ProcessUsageMonitor::Previous;

// The counters hold nanoseconds.
constexpr std::uint64_t second = 1'000'000'000;
const Clock::Instant start = Clock::Instant(24h);

TEST(ProcessUsageFigures, OneBusyProcessorOfEightIsTwelveAndAHalfPercent) {
    // Id 10 goes from 5 s to 6 s within 1 s, which is one processor's worth: 1 / 8 = 12.5 %.
    const Previous previous{start, {{10, 5 * second}}, {}};
    const auto sample =
        ProcessUsageMonitor::figures({{10, 6 * second, UsagePart::llm, 100}}, {}, previous, start + 1s, 8);
    ASSERT_EQ(sample.parts.size(), 1u);
    EXPECT_DOUBLE_EQ(sample.parts[0].cpu, 12.5);
    EXPECT_DOUBLE_EQ(sample.cpu, 12.5);
    EXPECT_EQ(sample.memoryBytes, 100u);
}

TEST(ProcessUsageFigures, CountsNewProcessesWholeAndReusedIdsAsZero) {
    // The instant comes first, then processor time by id, then GPU time by id.
    const Previous previous{start, {{10, 9 * second}}, {{10, 9 * second}}};
    // Id 10 now belongs to a younger process with less time; id 11 is new and has used half a second.
    const auto sample =
        ProcessUsageMonitor::figures({{10, 1 * second, UsagePart::app, 1}, {11, second / 2, UsagePart::whisper, 2}},
                                     {{10, 1 * second}}, previous, start + 1s, 1);
    ASSERT_EQ(sample.parts.size(), 2u);
    EXPECT_EQ(sample.parts[0].part, UsagePart::whisper);
    // Id 11 has no earlier entry, so all of its 0.5 s counts against the 1 s that passed.
    EXPECT_DOUBLE_EQ(sample.parts[0].cpu, 50);
    EXPECT_EQ(sample.parts[1].part, UsagePart::app);
    // 1 s is below the 9 s noted before; the growth is taken as zero instead of wrapping round as
    // an unsigned difference.
    EXPECT_DOUBLE_EQ(sample.parts[1].cpu, 0);
    EXPECT_DOUBLE_EQ(sample.parts[1].gpu, 0);
}

TEST(ProcessUsageFigures, AClockThatWentBackCountsOneNanosecond) {
    const Previous previous{start, {{10, 0}}, {}};
    const auto sample = ProcessUsageMonitor::figures({{10, 3, UsagePart::app, 0}}, {}, previous, start - 5s, 1);
    EXPECT_DOUBLE_EQ(sample.cpu, 300);  // 3 ns in 1 ns: not capped
}

TEST(ProcessUsageFigures, GpuIsCappedPerPartAndInTotalButNeedsTwoSamples) {
    const Previous previous{start, {}, {{10, 0}, {11, 0}}};
    const auto sample = ProcessUsageMonitor::figures(
        {{10, 0, UsagePart::llm, 1}, {11, 0, UsagePart::tts, 2}, {12, 0, UsagePart::whisper, 3}},
        {{10, 3 * second}, {11, second / 2}, {12, 5 * second}}, previous, start + 1s, 4);
    ASSERT_EQ(sample.parts.size(), 3u);
    EXPECT_EQ(sample.parts[0].part, UsagePart::whisper);  // largest memory first
    EXPECT_DOUBLE_EQ(sample.parts[0].gpu, 0);             // first seen by the GPU now
    EXPECT_EQ(sample.parts[1].part, UsagePart::tts);
    EXPECT_DOUBLE_EQ(sample.parts[1].gpu, 50);
    EXPECT_EQ(sample.parts[2].part, UsagePart::llm);
    // Id 10 grew by 3 s in 1 s, 300 % before the cap.
    EXPECT_DOUBLE_EQ(sample.parts[2].gpu, 100);
    // The parts add up to 150, so the total is capped once more.
    EXPECT_DOUBLE_EQ(sample.gpu, 100);
    EXPECT_EQ(sample.memoryBytes, 6u);
}

TEST(ProcessUsageFigures, SumsTheProcessesOfOnePartAndLeavesOutPartsWithoutAny) {
    const Previous previous{start, {}, {}};
    // Neither id was seen before, so 1 s + 1 s over 2 s on one processor gives 100 %.
    const auto sample = ProcessUsageMonitor::figures({{10, second, UsagePart::llm, 5}, {11, second, UsagePart::llm, 7}},
                                                     {}, previous, start + 2s, 1);
    ASSERT_EQ(sample.parts.size(), 1u);
    EXPECT_EQ(sample.parts[0].part, UsagePart::llm);
    EXPECT_DOUBLE_EQ(sample.parts[0].cpu, 100);
    EXPECT_EQ(sample.parts[0].memoryBytes, 12u);
}

struct PercentCase {
    double value;
    const char* locale;
    const char* text;
};

class FormatPercent : public testing::TestWithParam<PercentCase> {};

TEST_P(FormatPercent, UsesTheLocaleAndOneFractionDigitBelowTen) {
    const auto& c = GetParam();
    EXPECT_EQ(ProcessUsageMonitor::formatPercent(c.value, c.locale), c.text) << c.value << " " << c.locale;
}

// 9.95 already prints as a whole number, so no text reads "10.0"; 12.5 gives 12, not 13. Negative
// values and NaN print as 0.
INSTANTIATE_TEST_SUITE_P(Cases, FormatPercent,
                         testing::Values(PercentCase{9.94, "en", "9.9"}, PercentCase{9.95, "en", "10"},
                                         PercentCase{-3, "en", "0"}, PercentCase{1.5, "pl", "1,5"},
                                         PercentCase{12.5, "en", "12"}, PercentCase{0.04, "en-US", "0"},
                                         PercentCase{std::numeric_limits<double>::quiet_NaN(), "en", "0"}));

}  // namespace
}  // namespace tolvex
