#include <gtest/gtest.h>

#include "Localization/DateText.hpp"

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

}  // namespace
}  // namespace tolvex
