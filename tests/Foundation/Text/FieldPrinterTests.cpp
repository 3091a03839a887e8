#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Text/FieldPrinter.hpp"
#include "Text/FoldedText.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

enum class Unnamed { first, second };

template <class Value>
std::string printed(const Value& value) {
    std::ostringstream out;
    printValue(out, value);
    return out.str();
}

// Each kind of field prints so that a reader tells it apart: texts and paths quoted (an empty text is visible),
// nothing as "none", sequences and maps in brackets, durations with their unit.
TEST(FieldPrinter, EachKindOfValuePrintsReadably) {
    struct Row {
        std::string printed;
        std::string expected;
    };
    const std::vector<Row> rows{
        {printed(true), "true"},
        {printed(std::string("say \"hi\"")), R"("say \"hi\"")"},
        {printed(std::string()), R"("")"},
        {printed(std::filesystem::path("/tmp/a b")), R"("/tmp/a b")"},
        {printed(std::optional<int>()), "none"},
        {printed(std::optional<std::string>("x")), R"("x")"},
        {printed(std::vector<int>{1, 2, 3}), "[1, 2, 3]"},
        {printed(std::map<std::string, int>{{"a", 1}, {"b", 2}}), R"(["a": 1, "b": 2])"},
        {printed(std::variant<int, std::string>("v")), R"("v")"},
        {printed(250ms), "250ms"},
        {printed(std::chrono::seconds(3)), "3s"},
        {printed(Unnamed::second), "1"},
        {printed(text::FoldedText::Range{2, 5}), "{begin: 2, end: 5}"},
        {printed(std::vector<text::FoldedText::Range>{{0, 1}}), "[{begin: 0, end: 1}]"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.printed, row.expected);
}

// A failed comparison of a struct names each field with its value, not the struct's bytes.
TEST(FieldPrinter, AFailedComparisonNamesTheFields) {
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(text::FoldedText::Range({3, 4}), text::FoldedText::Range({3, 9})),
                            "{begin: 3, end: 9}");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(std::optional(text::FoldedText::Range({1, 2})), std::nullopt),
                            "({begin: 1, end: 2})");
}

}  // namespace
}  // namespace tolvex
