#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Interpreter/InputRestarts.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

TEST(InputRestarts, AllowsTenWithinAMinute) {
    const Clock::Instant start{24h};
    struct Step {
        std::chrono::milliseconds at;
        bool allowed;
        std::size_t kept;  // moments held afterwards
    };
    std::vector<Step> steps;
    for (int i = 0; i < 10; ++i) steps.push_back({std::chrono::seconds(i), true, std::size_t(i + 1)});
    steps.push_back({10s, false, 11});  // the eleventh within the minute; refused, still noted
    steps.push_back({59'999ms, false, 12});
    steps.push_back({60s, false, 12});       // the first is exactly a minute old and goes; 11 remain
    steps.push_back({62'500ms, false, 11});  // 1 s and 2 s go; 10 remain
    steps.push_back({71s, true, 4});         // 3 s to 10 s go; 59.999, 60 and 62.5 s remain

    InputRestarts restarts;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.at.count()) + " ms");
        EXPECT_EQ(restarts.allow(start + step.at), step.allowed);
        EXPECT_EQ(restarts.times.size(), step.kept);
    }
    restarts.reset();
    EXPECT_TRUE(restarts.times.empty());
    EXPECT_TRUE(restarts.allow(start + 72s));
    EXPECT_EQ(InputRestarts::settleMs, 300);
}

}  // namespace
}  // namespace tolvex
