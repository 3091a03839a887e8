#include <gtest/gtest.h>

#include "Localization/DateText.hpp"
#include "support/ScopedTimeZone.hpp"

namespace tolvex {
namespace {

struct DayMonthCase {
    const char* tag;
    const char* expected;
};

void PrintTo(const DayMonthCase& c, std::ostream* os) { *os << c.tag; }

class DateTextDayMonth : public testing::TestWithParam<DayMonthCase> {};

// Noon UTC: the same day in every time zone from UTC-11 to UTC+11.
TEST_P(DateTextDayMonth, WritesDayAndShortMonthAsTheLocaleDoes) {
    using namespace std::chrono;
    const auto date = sys_days{year{2026} / December / 17} + hours{12};
    EXPECT_EQ(DateText::dayMonth(date, GetParam().tag), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DateTextDayMonth,
                         testing::Values(DayMonthCase{"en-US", "Dec 17"}, DayMonthCase{"en-GB", "17 Dec"},
                                         DayMonthCase{"de-DE", "17. Dez."}, DayMonthCase{"ru-RU", "17 дек."},
                                         DayMonthCase{"ja-JP", "12月17日"}),
                         [](const auto& info) {
                             auto name = std::string(info.param.tag);
                             std::erase(name, '-');
                             return name;
                         });

// 23:30 UTC is the next day in Berlin (UTC+1 in December): the local time zone decides the day as well as the hour.
TEST(DateTextDayMonthTime, WritesTheLocalDayAndTwentyFourHourTimeAsTheLocaleDoes) {
    using namespace std::chrono;
    const test::ScopedTimeZone berlin("Europe/Berlin");
    const auto date = sys_days{year{2026} / December / 17} + hours{23} + minutes{30};
    EXPECT_EQ(DateText::dayMonthTime(date, "en-US"), "Dec 18, 00:30");
    EXPECT_EQ(DateText::dayMonthTime(date, "de-DE"), "18. Dez., 00:30");
}

}  // namespace
}  // namespace tolvex
