#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Text/RawValue.hpp"

namespace tolvex {
namespace {

enum class Fruit { apple, pear };

std::string_view rawValue(Fruit fruit) { return fruit == Fruit::apple ? "apple" : "pear"; }

TEST(RawValue, FindsTheCaseByItsRawTextOnly) {
    constexpr std::array fruits{Fruit::apple, Fruit::pear};
    EXPECT_EQ(caseWithRawValue(fruits, "pear"), Fruit::pear);
    EXPECT_EQ(caseWithRawValue(fruits, "apple"), Fruit::apple);
    EXPECT_EQ(caseWithRawValue(fruits, "Apple"), std::nullopt);
    EXPECT_EQ(caseWithRawValue(fruits, ""), std::nullopt);
    EXPECT_EQ(caseWithRawValue(std::vector<Fruit>{Fruit::apple}, "pear"), std::nullopt);
}

}  // namespace
}  // namespace tolvex
