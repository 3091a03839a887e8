/*
 * Checks that nestingOf() gives the deepest bracket level of a JSON text, without counting
 * brackets inside strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "Text/JSONNesting.hpp"

namespace tolvex {
namespace {

TEST(JSONNesting, CountsOnlyBracketsOutsideStrings) {
    struct Case {
        std::string json;
        int nesting;
    };
    // In the seventh case the escaped quote keeps the string open; in the eighth the backslash is
    // itself escaped, so the quote closes it.
    for (const auto& [json, nesting] :
         {Case{"", 0}, Case{"42", 0}, Case{"{}", 1}, Case{R"({"a": [1, {"b": []}]})", 4}, Case{"[[], [], []]", 2},
          Case{R"({"a": "[[[{{{"})", 1}, Case{R"(["\"[[", "]"])", 1}, Case{R"(["\\", [[]]])", 3},
          Case{std::string(100000, '[') + std::string(100000, ']'), 100000}}) {
        EXPECT_EQ(text::nestingOf(json), nesting) << json.substr(0, 40);
    }
}

}  // namespace
}  // namespace tolvex
