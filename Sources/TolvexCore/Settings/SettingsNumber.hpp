#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// Coercion of setting values to bounded numbers.
namespace tolvex::SettingsNumber {

// A closed range lower ... upper (lower ≤ upper).
template <typename T>
struct Range {
    T lower;
    T upper;
};

// The idle-minute settings (whisperIdleMinutes, supertonicIdleMinutes, localLlmIdleMinutes):
// -1 through one week in minutes.
inline constexpr Range<std::int64_t> idleMinutes{-1, 10080};

// A number that is not a boolean goes through integer(double, ...); anything else (missing, a
// boolean, text, array, object, null) gives the fallback clamped to the range.
std::int64_t integer(const std::optional<nlohmann::json>& value, std::int64_t fallback, Range<std::int64_t> range);

// NaN gives the fallback clamped to the range; a value at or beyond a bound gives that bound;
// otherwise the value rounded half away from zero (2.5 → 3, -2.5 → -3).
std::int64_t integer(double value, std::int64_t fallback, Range<std::int64_t> range);

// The value, or the fallback when missing or NaN, clamped to the range.
double real(std::optional<double> value, double fallback, Range<double> range);

}  // namespace tolvex::SettingsNumber
