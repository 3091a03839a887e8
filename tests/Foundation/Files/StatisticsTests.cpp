/*
 * Checks the median of unordered values, of an even count, where the middle two are averaged, and
 * of none, which gives 0.
 */
#include <gtest/gtest.h>

#include "Files/Statistics.hpp"

namespace tolvex {
namespace {

TEST(Statistics, Median) {
    EXPECT_EQ(statistics::median({}), 0);
    EXPECT_EQ(statistics::median({3, 1, 2}), 2);
    EXPECT_EQ(statistics::median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(statistics::median({7}), 7);
}

}  // namespace
}  // namespace tolvex
