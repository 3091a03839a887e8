#include <gtest/gtest.h>

#include <limits>

#include "Text/Decimal.hpp"

namespace tolvex::text {
namespace {

TEST(ShortestDecimal, ReadsBackExactlyWithAPointWhereOneFits) {
    const std::pair<double, const char*> cases[] = {
        {2, "2.0"},
        {0.5, "0.5"},
        {0.8421, "0.8421"},
        {-3, "-3.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(shortestDecimal(value), expected) << value;
}

}  // namespace
}  // namespace tolvex::text
