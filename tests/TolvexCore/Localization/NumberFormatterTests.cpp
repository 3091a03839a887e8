/*
 * Formats numbers by locale tag and style and compares the exact text. One table covers integers,
 * where grouping, separators and digits vary by locale; the other covers doubles, where the number
 * of fraction digits and the rounding matter too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Localization/NumberFormatter.hpp"

namespace tolvex {
namespace {

using Style = NumberFormatter::Style;

struct IntegerCase {
    const char* tag;
    Style style;
    std::int64_t value;
    const char* expected;
};

class IntegerFormat : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFormat, FollowsTheLocaleData) {
    const auto& c = GetParam();
    EXPECT_EQ(NumberFormatter(c.tag, c.style).format(c.value), c.expected) << c.tag << " " << c.value;
}

// Hindi groups the last three digits and then pairs, so 1234567 becomes 12,34,567. The plain style
// drops grouping altogether. In the French and Arabic rows the separators and digits are written
// as escapes, since a narrow no-break space could not be told from a plain one.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerFormat,
                         testing::Values(IntegerCase{"en-US", Style::decimal, 1234, "1,234"},
                                         IntegerCase{"en-US", Style::decimal, -1234567, "-1,234,567"},
                                         IntegerCase{"de-DE", Style::decimal, 1234, "1.234"},
                                         IntegerCase{"fr-FR", Style::decimal, 1234, "1\u202F234"},
                                         IntegerCase{"hi-IN", Style::decimal, 1234567, "12,34,567"},
                                         // Spanish and Polish group four-digit numbers not at all.
                                         IntegerCase{"es-ES", Style::decimal, 1234, "1234"},
                                         IntegerCase{"es-ES", Style::decimal, 12345, "12.345"},
                                         IntegerCase{"en-US", Style::plain, 1234567, "1234567"},
                                         IntegerCase{"ar", Style::decimal, 1234, "\u0661\u066C\u0662\u0663\u0664"}));

// A negative minimum means that the row sets no fraction digits and tests the style's own default.
struct FractionCase {
    const char* tag;
    Style style;
    int minimum;
    int maximum;
    double value;
    const char* expected;
};

class FractionFormat : public testing::TestWithParam<FractionCase> {};

TEST_P(FractionFormat, RoundsHalfToEven) {
    const auto& c = GetParam();
    NumberFormatter formatter(c.tag, c.style);
    if (c.minimum >= 0) formatter.fractionDigits(c.minimum, c.maximum);
    EXPECT_EQ(formatter.format(c.value), c.expected) << c.tag << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, FractionFormat,
                         testing::Values(FractionCase{"en-US", Style::decimal, -1, -1, 1234.56789, "1,234.568"},
                                         FractionCase{"en-US", Style::plain, -1, -1, 2.5, "2"},
                                         FractionCase{"en-US", Style::plain, 0, 1, 2.25, "2.2"},
                                         FractionCase{"en-US", Style::plain, 0, 1, 2.75, "2.8"},
                                         FractionCase{"en-US", Style::plain, 0, 1, 3.0, "3"},
                                         FractionCase{"en-US", Style::decimal, 1, 1, 3.0, "3.0"},
                                         FractionCase{"de-DE", Style::plain, 0, 1, 12345.25, "12345,2"},
                                         FractionCase{"de-DE", Style::decimal, 1, 1, 12345.25, "12.345,2"}));

}  // namespace
}  // namespace tolvex
