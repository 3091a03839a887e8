#include "Settings/SettingsNumber.hpp"

#include <algorithm>
#include <cmath>

namespace tolvex::SettingsNumber {

namespace {

std::int64_t clamped(std::int64_t value, Range<std::int64_t> range) {
    return std::clamp(value, range.lower, range.upper);
}

}  // namespace

std::int64_t integer(const std::optional<nlohmann::json>& value, std::int64_t fallback, Range<std::int64_t> range) {
    if (value && value->is_number()) return integer(value->get<double>(), fallback, range);
    return clamped(fallback, range);
}

std::int64_t integer(double value, std::int64_t fallback, Range<std::int64_t> range) {
    if (std::isnan(value)) return clamped(fallback, range);
    if (value <= static_cast<double>(range.lower)) return range.lower;
    if (value >= static_cast<double>(range.upper)) return range.upper;
    return clamped(static_cast<std::int64_t>(std::round(value)), range);
}

double real(std::optional<double> value, double fallback, Range<double> range) {
    double x = (!value || std::isnan(*value)) ? fallback : *value;
    if (x <= range.lower) return range.lower;
    if (x > range.upper) return range.upper;
    return x;
}

}  // namespace tolvex::SettingsNumber
