/*
 * Checks how a settings value of unknown type becomes a number within a range. The table drives
 * SettingsNumber::integer with JSON values, and the last test passes doubles straight to integer
 * and real. A value that is no usable number gives way to the fallback, and the result is clamped
 * in either case, so even a bad fallback cannot leave the range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Settings/SettingsNumber.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using SettingsNumber::Range;

constexpr Range<std::int64_t> wide{-100, 100};
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// An empty value stands for a setting that is missing, json(nullptr) for one that is present but
// null; both must end at the fallback.
struct IntCase {
    const char* what;
    std::optional<json> value;
    std::int64_t fallback;
    Range<std::int64_t> range;
    std::int64_t expected;
};

class SettingsNumberInteger : public testing::TestWithParam<IntCase> {};

TEST_P(SettingsNumberInteger, RoundsAndClamps) {
    const auto& c = GetParam();
    EXPECT_EQ(SettingsNumber::integer(c.value, c.fallback, c.range), c.expected) << c.what;
}

// Halves round away from zero, so 7.5 gives 8 and -7.5 gives -8. 1e300 does not fit std::int64_t,
// so it has to be limited before the conversion, which would otherwise be undefined. Idle minutes
// run from -1 to 10080: 99999 comes down to 10080 and -5 up to -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsNumberInteger,
    testing::Values(IntCase{"half up rounds away from zero", json(7.5), 0, wide, 8},
                    IntCase{"half down rounds away from zero", json(-7.5), 0, wide, -8},
                    IntCase{"just below a half", json(2.4999), 0, wide, 2}, IntCase{"integer", json(42), 0, wide, 42},
                    IntCase{"boolean gives the fallback", json(true), 5, wide, 5},
                    IntCase{"text gives the fallback", json("12"), 5, wide, 5},
                    IntCase{"null gives the fallback", json(nullptr), 5, wide, 5},
                    IntCase{"missing gives the fallback", std::nullopt, 5, wide, 5},
                    IntCase{"fallback outside the range is clamped", std::nullopt, 500, wide, 100},
                    IntCase{"huge is the upper bound", json(1e300), 0, wide, 100},
                    IntCase{"at the lower bound", json(-100.0), 0, wide, -100},
                    IntCase{"below the lower bound", json(-1e300), 0, wide, -100},
                    IntCase{"idle minutes: one week", json(99999), 10, SettingsNumber::idleMinutes, 10080},
                    IntCase{"idle minutes: never", json(-5), 10, SettingsNumber::idleMinutes, -1}));

TEST(SettingsNumberDouble, NaNAndInfinitiesLandInTheRange) {
    // NaN takes the fallback, and then 500 is clamped to 100. Comparisons with NaN are false, so a
    // plain clamp would let it through.
    EXPECT_EQ(SettingsNumber::integer(nan, 500, wide), 100);
    EXPECT_EQ(SettingsNumber::integer(infinity, 0, wide), 100);
    EXPECT_EQ(SettingsNumber::integer(-infinity, 0, wide), -100);

    constexpr Range<double> rates{0.5, 2.0};
    // real keeps the fraction of a value inside the range; only integer rounds.
    EXPECT_DOUBLE_EQ(SettingsNumber::real(1.25, 1.0, rates), 1.25);
    EXPECT_DOUBLE_EQ(SettingsNumber::real(std::nullopt, 1.0, rates), 1.0);
    EXPECT_DOUBLE_EQ(SettingsNumber::real(nan, 9.0, rates), 2.0);
    EXPECT_DOUBLE_EQ(SettingsNumber::real(0.1, 1.0, rates), 0.5);
    EXPECT_DOUBLE_EQ(SettingsNumber::real(infinity, 1.0, rates), 2.0);
}

}  // namespace
}  // namespace tolvex
