/*
 * Checks two ways of printing a double with no more digits than it takes to read the same value
 * back, one plain where that fits and one in scientific form throughout.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Text/Decimal.hpp"

namespace tolvex::text {
namespace {

TEST(ShortestDecimal, ReadsBackExactlyWithAPointWhereOneFits) {
    // Whole numbers get ".0", but 1e21, printed with an exponent, and infinity get no point.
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

TEST(ShortestDecimal, ScientificFormKeepsOnlyTheDigitsNeededToReadBack) {
    // The exponent has a sign and at least two digits, so -1250 gives "-1.25e+03".
    const std::pair<double, const char*> cases[] = {
        {2, "2e+00"},    {0.5, "5e-01"}, {-1250, "-1.25e+03"}, {123456789012345680000.0, "1.2345678901234568e+20"},
        {1e21, "1e+21"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(shortestScientific(value), expected) << value;
}

}  // namespace
}  // namespace tolvex::text
