/*
 * Checks the link between enumerators and their raw texts in both directions: looking up a case by
 * text and printing a case as its text. Each enumeration here only supplies a rawValue() overload,
 * which the templates from the header find through the namespace of the argument.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>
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
    // Only the cases handed in are searched, so a valid raw text is not found when its case is
    // missing from the list.
    EXPECT_EQ(caseWithRawValue(std::vector<Fruit>{Fruit::apple}, "pear"), std::nullopt);
}

}  // namespace

// In the namespace itself, where the printer finds the enumerations that have a raw text.
enum class PrintedFruit { apple, pear };

static std::string_view rawValue(PrintedFruit fruit) { return fruit == PrintedFruit::apple ? "apple" : "pear"; }

namespace {

TEST(RawValue, AnEnumerationWithARawTextPrintsAsIt) {
    std::ostringstream logged;
    logged << PrintedFruit::pear;
    EXPECT_EQ(logged.str(), "pear");
    EXPECT_EQ(testing::PrintToString(PrintedFruit::apple), "apple");
    // The printers for optionals and vectors print their elements in turn, so the raw text must
    // show inside them too.
    EXPECT_EQ(testing::PrintToString(std::optional(PrintedFruit::pear)), "(pear)");
    EXPECT_EQ(testing::PrintToString(std::vector{PrintedFruit::pear, PrintedFruit::apple}), "{ pear, apple }");
}

}  // namespace
}  // namespace tolvex
