#include <gtest/gtest.h>

#include <string>

#include "Localization/TextDirection.hpp"

namespace tolvex {
namespace {

struct DirectionCase {
    std::string text;
    std::optional<bool> expected;
};

class Direction : public testing::TestWithParam<DirectionCase> {};

TEST_P(Direction, IsJudgedByTheFirstTellingScalar) {
    EXPECT_EQ(TextDirection::isRightToLeft(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Direction,
                         testing::Values(DirectionCase{"12 שלום", true}, DirectionCase{"Hello", false},
                                         DirectionCase{"12, 3.4 !?", std::nullopt}, DirectionCase{"", std::nullopt},
                                         DirectionCase{"Hello שלום", false}, DirectionCase{"«مرحبا»", true},
                                         DirectionCase{"\uFE8D", true},  // an Arabic presentation form
                                         DirectionCase{"\uFB1D", true},  // the first Hebrew presentation form
                                         DirectionCase{"\u0663",
                                                       true},  // an Arabic-Indic digit lies in the Arabic block
                                         DirectionCase{"\u2160", false},         // a Roman numeral is alphabetic
                                         DirectionCase{"\u0301", std::nullopt},  // a lone combining accent is not
                                         DirectionCase{std::string(399, '.') + "שלום", true},
                                         DirectionCase{std::string(400, '.') + "שלום", std::nullopt},
                                         DirectionCase{std::string(400, '-') + "Hello", std::nullopt}));

}  // namespace
}  // namespace tolvex
