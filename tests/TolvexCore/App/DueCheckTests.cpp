#include <gtest/gtest.h>

#include "App/DueCheck.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using TimePoint = DueCheck::TimePoint;

const TimePoint now = TimePoint{} + 1'700'000'000s;

struct DueCase {
    const char* what;
    double every;
    std::optional<TimePoint> last;
    bool due;
};

class IsDue : public testing::TestWithParam<DueCase> {};

TEST_P(IsDue, At) {
    const auto& c = GetParam();
    EXPECT_EQ(DueCheck(c.every, c.last).isDue(now), c.due) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, IsDue,
                         testing::Values(DueCase{"never ran", 60, std::nullopt, true},
                                         DueCase{"exactly every seconds ago", 60, now - 60s, true},
                                         DueCase{"one millisecond short", 60, now - 60s + 1ms, false},
                                         DueCase{"long ago", 60, now - 24h, true}, DueCase{"just ran", 60, now, false},
                                         DueCase{"clock set back", 60, now + 1ms, true},
                                         DueCase{"fractional interval reached", 0.25, now - 250ms, true},
                                         DueCase{"fractional interval short", 0.25, now - 249ms, false},
                                         DueCase{"zero interval", 0, now, true}));

TEST(DueCheck, TakeRecordsOnlyWhenDue) {
    DueCheck check(60);
    EXPECT_TRUE(check.take(now));
    EXPECT_EQ(check.last, now);
    EXPECT_FALSE(check.take(now)) << "a second take at the same time";
    EXPECT_FALSE(check.take(now + 59s));
    EXPECT_EQ(check.last, now) << "not due: unchanged";
    EXPECT_TRUE(check.take(now + 60s));
    EXPECT_EQ(check.last, now + 60s);
}

}  // namespace
}  // namespace tolvex
