#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Integer arithmetic for lengths, counts and page numbers that come from stored books and callers: a result that
// does not fit 64 bits stays at the nearest bound instead of wrapping, and a double becomes an integer only after
// it has been brought into range.
namespace tolvex::BookArithmetic {

inline std::int64_t added(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline std::int64_t multiplied(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// The value with its fraction dropped, within the 64-bit range; not a number gives 0.
inline std::int64_t truncated(long double value) {
    constexpr long double limit = 9223372036854775808.0L;  // 2^63
    if (std::isnan(value)) return 0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// The nearest integer, halves away from zero, within the 64-bit range.
inline std::int64_t rounded(long double value) { return truncated(std::round(value)); }

}  // namespace tolvex::BookArithmetic
